#include "index/LogState.h"

#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"

namespace qir::index {

LogState readLogState(fb::Attachment& log) {
    // The header's oldest active transaction is never ahead of a transaction
    // that is still running: a read that starts afterwards misses only
    // versions of transactions from that number on.
    const auto cursor = log.openCursor(QStringLiteral(
        "SELECT MON$DATABASE_NAME, CAST(MON$CREATION_DATE AS VARCHAR(30)), MON$OLDEST_ACTIVE, "
        "MON$NEXT_TRANSACTION FROM MON$DATABASE"));
    LogState state;
    if (cursor->fetch()) {
        state.database = cursor->text(0).trimmed();
        state.created = cursor->text(1).trimmed();
        state.oldestActive = cursor->toInt64(2);
        state.nextTransaction = cursor->toInt64(3);
    }
    cursor->close();
    return state;
}

} // namespace qir::index
