#pragma once

#include <QString>

namespace qir::fb {
class Attachment;
}

namespace qir::index {

// What the server says about the log database: which file it is (its path
// on the server and the moment it was created; a restored copy is created
// anew) and the oldest transaction still active.
struct LogState {
    QString database;
    QString created;
    // Every record version that a read started after this call could miss
    // was written by a transaction numbered this or higher.
    qint64 oldestActive = 0;
    // The number the next transaction to start will get: every transaction
    // numbered this or higher starts after this call.
    qint64 nextTransaction = 0;

    bool sameDatabase(const LogState& other) const {
        return database == other.database && created == other.created;
    }
};

// Read in a transaction of its own; call it before the read it guards.
LogState readLogState(fb::Attachment& log);

} // namespace qir::index
