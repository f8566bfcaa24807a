/*
 * Installs, checks, folds and removes the entry counts in the log database, each by passing one of
 * the SQL lists below to runTogether with a failure message. Installing runs kInstall, then runs
 * kCountExisting in a snapshot transaction. If that first count fails, kRemove takes everything
 * away again. installed() looks only for the changes table. entryCountsKept needs all four tables,
 * the active trigger and a record row. Folding executes the procedure in a snapshot transaction.
 */
#include "index/EntryCounts.h"

#include "core/Error.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"
#include "index/IndexError.h"
#include "index/LogObjects.h"

namespace qir::index {
namespace {

// Name of the trigger that entryCountsKept requires to be active; kInstall and kRemove spell it
// out in their SQL.
constexpr char kTrigger[] = "QIRLOG_LOG_COUNTED";
// installed() takes the existence of this changes table alone as the sign that the counts are
// installed.
constexpr char kChanges[] = "QIRLOG_COUNT_CHANGES";
// This table gets its row from CURRENT_TRANSACTION in the last statement of kCountExisting;
// entryCountsKept reports the counts as kept only once that row exists.
constexpr char kRecord[] = "QIRLOG_COUNT_RECORD";

// The minute of the day and the lateness of a time, as the counts keep
// them, are written out in the trigger and the first count alike.
const char* const kInstall[] = {
    "CREATE TABLE QIRLOG_COUNT_CHANGES (DATA DATE, MINUTE_OF_DAY SMALLINT, LATE SMALLINT, "
    "N INTEGER NOT NULL)",
    "CREATE TABLE QIRLOG_MINUTE_COUNTS (DATA DATE, MINUTE_OF_DAY SMALLINT, LATE SMALLINT, "
    "N INTEGER NOT NULL)",
    "CREATE INDEX QIRLOG_MINUTE_COUNTS_KEY ON QIRLOG_MINUTE_COUNTS (DATA, MINUTE_OF_DAY, LATE)",
    "CREATE TABLE QIRLOG_HOUR_COUNTS (DATA DATE, MINUTE_OF_DAY SMALLINT, LATE SMALLINT, "
    "N INTEGER NOT NULL)",
    "CREATE INDEX QIRLOG_HOUR_COUNTS_KEY ON QIRLOG_HOUR_COUNTS (DATA, MINUTE_OF_DAY, LATE)",
    "CREATE TABLE QIRLOG_COUNT_RECORD (SINCE BIGINT NOT NULL)",
    // An update that leaves the date and time alone changes no count.
    "CREATE TRIGGER QIRLOG_LOG_COUNTED FOR LOG ACTIVE AFTER INSERT OR UPDATE OR DELETE "
    "POSITION 32001 AS\n"
    "BEGIN\n"
    "  IF (DELETING OR (UPDATING AND (NEW.DATA IS DISTINCT FROM OLD.DATA OR\n"
    "                                 NEW.HORA IS DISTINCT FROM OLD.HORA))) THEN\n"
    "    INSERT INTO QIRLOG_COUNT_CHANGES (DATA, MINUTE_OF_DAY, LATE, N)\n"
    "    VALUES (OLD.DATA, EXTRACT(HOUR FROM OLD.HORA) * 60 + EXTRACT(MINUTE FROM OLD.HORA),\n"
    "            IIF(EXTRACT(SECOND FROM OLD.HORA) > 59, 1, 0), -1);\n"
    "  IF (INSERTING OR (UPDATING AND (NEW.DATA IS DISTINCT FROM OLD.DATA OR\n"
    "                                  NEW.HORA IS DISTINCT FROM OLD.HORA))) THEN\n"
    "    INSERT INTO QIRLOG_COUNT_CHANGES (DATA, MINUTE_OF_DAY, LATE, N)\n"
    "    VALUES (NEW.DATA, EXTRACT(HOUR FROM NEW.HORA) * 60 + EXTRACT(MINUTE FROM NEW.HORA),\n"
    "            IIF(EXTRACT(SECOND FROM NEW.HORA) > 59, 1, 0), 1);\n"
    "END",
    // The changes its transaction sees are added to their minute's and
    // hour's rows and deleted; changes that writers add meanwhile are not
    // seen, so they stay for the next fold.
    "CREATE PROCEDURE QIRLOG_FOLD_COUNTS AS\n"
    "DECLARE D DATE; DECLARE M SMALLINT; DECLARE L SMALLINT; DECLARE N INTEGER;\n"
    "DECLARE H SMALLINT; DECLARE HL SMALLINT;\n"
    "BEGIN\n"
    "  FOR SELECT DATA, MINUTE_OF_DAY, LATE, SUM(N) FROM QIRLOG_COUNT_CHANGES\n"
    "      GROUP BY DATA, MINUTE_OF_DAY, LATE INTO :D, :M, :L, :N DO\n"
    "  BEGIN\n"
    "    UPDATE QIRLOG_MINUTE_COUNTS SET N = N + :N WHERE DATA IS NOT DISTINCT FROM :D\n"
    "      AND MINUTE_OF_DAY IS NOT DISTINCT FROM :M AND LATE IS NOT DISTINCT FROM :L;\n"
    "    IF (ROW_COUNT = 0) THEN\n"
    "      INSERT INTO QIRLOG_MINUTE_COUNTS (DATA, MINUTE_OF_DAY, LATE, N) VALUES (:D, :M, :L, "
    ":N);\n"
    "    H = :M / 60 * 60 + 59;\n"
    "    HL = IIF(:M = :H, :L, 0);\n"
    "    UPDATE QIRLOG_HOUR_COUNTS SET N = N + :N WHERE DATA IS NOT DISTINCT FROM :D\n"
    "      AND MINUTE_OF_DAY IS NOT DISTINCT FROM :H AND LATE IS NOT DISTINCT FROM :HL;\n"
    "    IF (ROW_COUNT = 0) THEN\n"
    "      INSERT INTO QIRLOG_HOUR_COUNTS (DATA, MINUTE_OF_DAY, LATE, N) VALUES (:D, :H, :HL, "
    ":N);\n"
    "  END\n"
    "  DELETE FROM QIRLOG_COUNT_CHANGES;\n"
    "END",
    "GRANT INSERT ON QIRLOG_COUNT_CHANGES TO TRIGGER QIRLOG_LOG_COUNTED",
    "GRANT SELECT, DELETE ON QIRLOG_COUNT_CHANGES TO PROCEDURE QIRLOG_FOLD_COUNTS",
    "GRANT SELECT, INSERT, UPDATE ON QIRLOG_MINUTE_COUNTS TO PROCEDURE QIRLOG_FOLD_COUNTS",
    "GRANT SELECT, INSERT, UPDATE ON QIRLOG_HOUR_COUNTS TO PROCEDURE QIRLOG_FOLD_COUNTS",
    "GRANT EXECUTE ON PROCEDURE QIRLOG_FOLD_COUNTS TO PUBLIC",
    "GRANT SELECT ON QIRLOG_COUNT_CHANGES TO PUBLIC",
    "GRANT SELECT ON QIRLOG_MINUTE_COUNTS TO PUBLIC",
    "GRANT SELECT ON QIRLOG_HOUR_COUNTS TO PUBLIC",
    "GRANT SELECT ON QIRLOG_COUNT_RECORD TO PUBLIC",
};

// In one snapshot: the changes the trigger added for entries this
// transaction sees give way to the count of those entries; the changes of
// writers it does not see stay, and add their entries.
const char* const kCountExisting[] = {
    "DELETE FROM QIRLOG_COUNT_CHANGES",
    "INSERT INTO QIRLOG_MINUTE_COUNTS (DATA, MINUTE_OF_DAY, LATE, N)\n"
    "SELECT D, M, L, COUNT(*) FROM (SELECT DATA AS D,\n"
    "  EXTRACT(HOUR FROM HORA) * 60 + EXTRACT(MINUTE FROM HORA) AS M,\n"
    "  IIF(EXTRACT(SECOND FROM HORA) > 59, 1, 0) AS L FROM LOG)\n"
    "GROUP BY D, M, L",
    "INSERT INTO QIRLOG_HOUR_COUNTS (DATA, MINUTE_OF_DAY, LATE, N)\n"
    "SELECT D, H, HL, SUM(N) FROM (SELECT DATA AS D, MINUTE_OF_DAY / 60 * 60 + 59 AS H,\n"
    "  IIF(MOD(MINUTE_OF_DAY, 60) = 59, LATE, 0) AS HL, N FROM QIRLOG_MINUTE_COUNTS)\n"
    "GROUP BY D, H, HL",
    "INSERT INTO QIRLOG_COUNT_RECORD (SINCE) VALUES (CURRENT_TRANSACTION)",
};

// Drops the trigger and the procedure, which refer to the tables, before the tables themselves;
// used both to undo a failed first count and by removeEntryCounts.
const char* const kRemove[] = {
    "DROP TRIGGER QIRLOG_LOG_COUNTED", "DROP PROCEDURE QIRLOG_FOLD_COUNTS",
    "DROP TABLE QIRLOG_COUNT_RECORD",  "DROP TABLE QIRLOG_HOUR_COUNTS",
    "DROP TABLE QIRLOG_MINUTE_COUNTS", "DROP TABLE QIRLOG_COUNT_CHANGES",
};

// Uses a transaction started for this check alone, so install and remove can test the log before
// they run anything.
bool installed(fb::Attachment& log) {
    auto transaction = log.startTransaction();
    return tableExists(log, *transaction, kChanges);
}

} // namespace

bool entryCountsKept(fb::Attachment& log, fb::Transaction& transaction) {
    // If any one of the four tables is missing, the counts are not kept.
    for (const char* table : {kChanges, "QIRLOG_MINUTE_COUNTS", "QIRLOG_HOUR_COUNTS",
                              static_cast<const char*>(kRecord)})
        if (!tableExists(log, transaction, table))
            return false;
    // A trigger that is present but inactive would let the counts fall behind the log, so it also
    // reads as not kept.
    if (!triggerActive(log, transaction, kTrigger))
        return false;
    try {
        auto statement =
            log.prepare(QStringLiteral("SELECT COUNT(*) FROM QIRLOG_COUNT_RECORD"), transaction);
        auto cursor = statement->open(transaction);
        // The counts are kept only when a row comes back and its count is positive; an empty
        // record table gives false.
        const bool counted = cursor->fetch() && cursor->toInt64(0) > 0;
        cursor->close();
        return counted;
    } catch (const Error&) {
        // Not readable by this account: counted from the entries instead.
        return false;
    }
}

void installEntryCounts(fb::Attachment& log) {
    const QString failure = QStringLiteral("Cannot install the entry counts");
    // If the changes table is already there, the install is refused before any CREATE runs.
    if (installed(log))
        throw IndexError(failure + QStringLiteral(": they are installed already"));
    runTogether(log, kInstall, failure);
    try {
        // Snapshot access keeps the DELETE, the count of LOG and the hour sums on one view. For
        // example, minute rows 845 (14:05) and 877 (14:37) of one date, both LATE 0, become one
        // hour row at MINUTE_OF_DAY 899 with their N added.
        runTogether(log, kCountExisting, failure, fb::Transaction::Access::Snapshot);
    } catch (const IndexError&) {
        // Never trusted without their first count; take them away again.
        runTogether(log, kRemove, failure);
        // Once the removal has run, the first count's IndexError goes on to the caller.
        throw;
    }
}

void removeEntryCounts(fb::Attachment& log) {
    const QString failure = QStringLiteral("Cannot remove the entry counts");
    if (!installed(log))
        throw IndexError(failure + QStringLiteral(": they are not installed"));
    runTogether(log, kRemove, failure);
}

void foldEntryCounts(fb::Attachment& log) {
    // Each change goes to its minute row and to its hour row at hour*60+59. A change at 14:59:59.5
    // has minute 899 and LATE 1, and since 899 is the hour's last minute its hour row keeps LATE
    // 1. A change at 14:37 goes to hour row 899 with LATE 0.
    const char* const fold[] = {"EXECUTE PROCEDURE QIRLOG_FOLD_COUNTS"};
    runTogether(log, fold, QStringLiteral("Cannot fold the entry counts"),
                fb::Transaction::Access::Snapshot);
}

} // namespace qir::index
