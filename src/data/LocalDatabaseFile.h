#pragma once

#include <QString>

namespace qir {

// A database file on this machine, looked at before any server is asked to
// open or create it. A server handed a loop of symbolic links can go down
// for every user of it; a folder, a device or a FIFO is no database either.
// Databases on other machines, and paths that do not exist yet, are the
// server's business.
enum class DatabaseFileUse { Open, Create };

// Throws fb::DatabaseError naming the path when `database` (a connection
// string: "host/port:path", "host:path" or a plain path) names a file on
// this machine that is a loop of symbolic links, or, when opening, anything
// that exists and is not a regular file.
void refuseUnusableLocalDatabase(const QString& database, DatabaseFileUse use);

} // namespace qir
