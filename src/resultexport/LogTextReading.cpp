#include "resultexport/LogTextReading.h"

#include "resultset/ResultSet.h"

namespace qir::resultexport {

rs::FieldValue readLogText(rs::ResultSet& set, int recNo, int column) {
    return set.valueUnkept(recNo, column);
}

} // namespace qir::resultexport
