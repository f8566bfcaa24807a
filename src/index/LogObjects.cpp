/*
 * Two lookups in the server's system tables that run in the caller's transaction and report
 * whether a row came back, and runTogether, which starts its own transaction, runs a list of
 * statements in it and commits only after every one of them has run.
 */
#include "index/LogObjects.h"

#include "core/Error.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"
#include "index/IndexError.h"

namespace qir::index {

bool tableExists(fb::Attachment& log, fb::Transaction& transaction, const char* table) {
    auto statement = log.prepare(
        QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), transaction);
    // The name is bound as a parameter and compared with RDB$RELATION_NAME exactly as given.
    statement->setText(0, table);
    auto cursor = statement->open(transaction);
    const bool found = cursor->fetch();
    cursor->close();
    return found;
}

bool triggerActive(fb::Attachment& log, fb::Transaction& transaction, const char* name) {
    auto statement =
        log.prepare(QStringLiteral("SELECT COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
                                   "WHERE RDB$TRIGGER_NAME = ? AND RDB$RELATION_NAME = 'LOG'"),
                    transaction);
    statement->setText(0, name);
    auto cursor = statement->open(transaction);
    // A trigger that is not there gives no row and counts as inactive. A NULL inactive flag reads
    // as 0, so it counts as active.
    const bool active = cursor->fetch() && cursor->toInt64(0) == 0;
    cursor->close();
    return active;
}

void runTogether(fb::Attachment& log, const char* const* statements, int count,
                 const QString& failure, fb::Transaction::Access access) {
    auto transaction = log.startTransaction(access);
    try {
        for (int i = 0; i < count; ++i)
            log.prepare(QString::fromLatin1(statements[i]), *transaction)->execute(*transaction);
        transaction->commit();
    } catch (const Error& e) {
        // Only the message of the server's Error is kept, behind the caller's `failure` text.
        throw IndexError(failure + QStringLiteral(": ") + e.message());
    }
}

} // namespace qir::index
