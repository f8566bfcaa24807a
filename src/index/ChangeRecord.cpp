#include "index/ChangeRecord.h"

#include "core/Error.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"
#include "index/IndexError.h"
#include "index/LogObjects.h"
#include "index/LogState.h"

namespace qir::index {
namespace {

constexpr char kTrigger[] = "QIRLOG_LOG_CHANGED";

// Only a change of the text matters to the index: the server checks every
// other column itself. An entry that moves to another ID is new under it.
// An insert is noted only when its ID is below the generator's: one that a
// writer numbered itself (the log's trigger numbers the others, found above
// the index's ID floor), or one that another insert overtook meanwhile
// (noted needlessly, which is harmless).
const char* const kInstall[] = {
    "CREATE TABLE QIRLOG_CHANGES (ID DOUBLE PRECISION NOT NULL, TX BIGINT NOT NULL)",
    "CREATE INDEX QIRLOG_CHANGES_TX ON QIRLOG_CHANGES (TX)",
    "CREATE TABLE QIRLOG_CHANGE_RECORD (SINCE BIGINT NOT NULL)",
    "CREATE TRIGGER QIRLOG_LOG_CHANGED FOR LOG ACTIVE AFTER INSERT OR UPDATE POSITION 32000 AS\n"
    "BEGIN\n"
    "  IF ((INSERTING AND NEW.ID < GEN_ID(GEN_LOG, 0)) OR\n"
    "      (UPDATING AND (NEW.LOG IS DISTINCT FROM OLD.LOG OR NEW.ID IS DISTINCT FROM OLD.ID))) "
    "THEN\n"
    "    INSERT INTO QIRLOG_CHANGES (ID, TX) VALUES (NEW.ID, CURRENT_TRANSACTION);\n"
    "END",
    "GRANT USAGE ON GENERATOR GEN_LOG TO TRIGGER QIRLOG_LOG_CHANGED",
    "GRANT INSERT ON QIRLOG_CHANGES TO TRIGGER QIRLOG_LOG_CHANGED",
    "GRANT SELECT ON QIRLOG_CHANGES TO PUBLIC",
    "GRANT SELECT ON QIRLOG_CHANGE_RECORD TO PUBLIC",
};

const char* const kRemove[] = {
    "DROP TRIGGER QIRLOG_LOG_CHANGED",
    "DROP TABLE QIRLOG_CHANGE_RECORD",
    "DROP TABLE QIRLOG_CHANGES",
};

} // namespace

std::optional<qint64> changeRecordSince(fb::Attachment& log, fb::Transaction& transaction) {
    if (!tableExists(log, transaction, "QIRLOG_CHANGE_RECORD") ||
        !tableExists(log, transaction, "QIRLOG_CHANGES") ||
        !triggerActive(log, transaction, kTrigger))
        return std::nullopt;
    try {
        auto statement =
            log.prepare(QStringLiteral("SELECT MAX(SINCE) FROM QIRLOG_CHANGE_RECORD"), transaction);
        auto cursor = statement->open(transaction);
        std::optional<qint64> since;
        if (cursor->fetch() && !cursor->isNull(0))
            since = cursor->toInt64(0);
        cursor->close();
        return since;
    } catch (const Error&) {
        // Not readable by this account (its right to read was taken away):
        // the search reads every entry instead, as without the record.
        return std::nullopt;
    }
}

void installChangeRecord(fb::Attachment& log) {
    const QString failure = QStringLiteral("Cannot install the change record");
    {
        auto transaction = log.startTransaction();
        if (tableExists(log, *transaction, "QIRLOG_CHANGES"))
            throw IndexError(failure + QStringLiteral(": it is installed already"));
    }
    runTogether(log, kInstall, failure);
    // Every transaction from this number on started with the trigger in
    // place; one that was running before may have changed texts unnoticed.
    const qint64 since = readLogState(log).nextTransaction;
    try {
        log.execute(
            QStringLiteral("INSERT INTO QIRLOG_CHANGE_RECORD (SINCE) VALUES (%1)").arg(since));
    } catch (const Error& e) {
        // Without its start the record is never trusted; take it away again.
        runTogether(log, kRemove, failure);
        throw IndexError(failure + QStringLiteral(": ") + e.message());
    }
}

void removeChangeRecord(fb::Attachment& log) {
    const QString failure = QStringLiteral("Cannot remove the change record");
    {
        auto transaction = log.startTransaction();
        if (!tableExists(log, *transaction, "QIRLOG_CHANGES"))
            throw IndexError(failure + QStringLiteral(": it is not installed"));
    }
    runTogether(log, kRemove, failure);
}

} // namespace qir::index
