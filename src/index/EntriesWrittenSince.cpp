/*
 * Finds the record keys of the log entries written from a horizon transaction on, in one read-only
 * transaction held for the object's life, and then reads chosen columns of those entries by key.
 * The constructor takes the narrow path when an ID floor is given and the change record covers the
 * horizon. Otherwise it scans every entry's record version. read() works only through that same
 * transaction, since the keys are valid only within it.
 */
#include "index/EntriesWrittenSince.h"

#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"
#include "index/ChangeRecord.h"

#include <QStringList>
#include <algorithm>

namespace qir::index {
namespace {

// Record keys per statement; the server takes at most 1,500 values in a list.
constexpr std::size_t kKeysPerStatement = 500;

QString blockSelect(const QString& columns, std::size_t keys) {
    // For 3 keys this gives "... WHERE RDB$DB_KEY IN (?,?,?)".
    return QStringLiteral("SELECT %1 FROM LOG WHERE RDB$DB_KEY IN (%2)")
        .arg(columns, QStringList(qsizetype(keys), QStringLiteral("?")).join(QLatin1Char(',')));
}

} // namespace

EntriesWrittenSince::EntriesWrittenSince(fb::Attachment& log, qint64 horizon,
                                         std::optional<double> idFloor)
    : log_(log), transaction_(std::make_unique<fb::Transaction>(
                     log.connection(), fb::Transaction::Access::ReadOnly)) {
    const auto collect = [this](fb::PreparedStatement& statement) {
        auto cursor = statement.open(*transaction_);
        while (cursor->fetch())
            keys_.push_back(cursor->textBytes(0));
        cursor->close();
    };
    recordedSince_ = changeRecordSince(log, *transaction_);
    // A record since 120 with horizon 150 covers every transaction needed; with horizon 100,
    // transactions 100 to 119 went unrecorded, so the whole log is scanned.
    if (idFloor && recordedSince_ && *recordedSince_ <= horizon) {
        readEveryEntry_ = false;
        auto added = log.prepare(QStringLiteral("SELECT RDB$DB_KEY FROM LOG "
                                                "WHERE ID > ? AND RDB$RECORD_VERSION >= ?"),
                                 *transaction_);
        added->setDouble(0, *idFloor);
        added->setInt64(1, horizon);
        collect(*added);
        // The join drops a recorded entry that was deleted since, and it finds an entry whose ID
        // was changed under its new ID.
        auto changed = log.prepare(QStringLiteral("SELECT L.RDB$DB_KEY FROM QIRLOG_CHANGES C "
                                                  "JOIN LOG L ON L.ID = C.ID WHERE C.TX >= ?"),
                                   *transaction_);
        changed->setInt64(0, horizon);
        collect(*changed);
        // An entry changed twice, or added and then changed, is read once.
        std::sort(keys_.begin(), keys_.end());
        keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
        return;
    }
    auto scan = log.prepare(
        QStringLiteral("SELECT RDB$DB_KEY FROM LOG WHERE RDB$RECORD_VERSION >= ?"), *transaction_);
    scan->setInt64(0, horizon);
    collect(*scan);
}

EntriesWrittenSince::~EntriesWrittenSince() = default;

void EntriesWrittenSince::read(const QString& columns,
                               const std::function<void(fb::Cursor&)>& row) {
    // One statement for the full blocks, one for the last, shorter one.
    std::unique_ptr<fb::PreparedStatement> fullBlock;
    std::unique_ptr<fb::PreparedStatement> lastBlock;
    // 1,203 keys are read as blocks of 500, 500 and 203: each statement is prepared once, since
    // only the last block can be shorter.
    for (std::size_t first = 0; first < keys_.size(); first += kKeysPerStatement) {
        const std::size_t count = std::min(kKeysPerStatement, keys_.size() - first);
        std::unique_ptr<fb::PreparedStatement>& statement =
            count == kKeysPerStatement ? fullBlock : lastBlock;
        if (!statement)
            statement = log_.prepare(blockSelect(columns, count), *transaction_);
        for (std::size_t k = 0; k < count; ++k)
            statement->setText(int(k), keys_[first + k]);
        auto cursor = statement->open(*transaction_);
        while (cursor->fetch())
            row(*cursor);
        cursor->close();
    }
}

} // namespace qir::index
