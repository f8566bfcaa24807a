/*
 * Serves log texts from a cached block of rows and fetches a new block, starting at the requested
 * record, whenever that record falls outside the current one.
 */
#include "resultexport/LogTextReading.h"

#include "resultset/ResultSet.h"

namespace qir::resultexport {

LogTextReader::LogTextReader(rs::ResultSet& set, int column, int blockRows)
    : set_(set), column_(column), blockRows_(blockRows < 1 ? 1 : blockRows) {}

rs::FieldValue LogTextReader::text(int recNo) {
    // blockFirst_ stays 0 until the first fetch, since record numbers start at 1.
    const bool inBlock = blockFirst_ > 0 && recNo >= blockFirst_ &&
                         recNo - blockFirst_ < static_cast<int>(block_.size());
    if (!inBlock) {
        block_.clear(); // the old block's texts go before the next arrives
        block_ = set_.valuesUnkept(recNo, recNo + blockRows_ - 1, column_);
        blockFirst_ = recNo;
    }
    const std::optional<rs::FieldValue>& held =
        block_.at(static_cast<std::size_t>(recNo - blockFirst_));
    // An entry the block left empty is fetched on its own.
    return held ? *held : set_.valueUnkept(recNo, column_);
}

} // namespace qir::resultexport
