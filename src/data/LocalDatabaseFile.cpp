/*
 * Checks a local database path before it reaches the server. The connection string is parsed, and
 * strings naming another machine or no path pass untouched. Otherwise the file's status decides
 * whether to throw a DatabaseError shaped like the server's own refusal.
 */
#include "data/LocalDatabaseFile.h"

#include "core/NativePath.h"
#include "data/ConnectionString.h"
#include "data/fb/DatabaseError.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace qir {
namespace {

[[noreturn]] void refuse(const QString& path, const QString& what) {
    // SQLCODE -902 and the client's code for an unusable file, as the
    // server's own refusal of a bad path would carry.
    throw fb::DatabaseError(
        QStringLiteral("The database file %1 %2; it was not handed to the server").arg(path, what),
        -902, isc_io_error);
}

} // namespace

void refuseUnusableLocalDatabase(const QString& database, DatabaseFileUse use) {
    const ConnectionString where = ConnectionString::parse(database);
    if (!where.isThisMachine() || where.path.isEmpty())
        return;
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(nativePath(where.path), error);
    if (error == std::errc::too_many_symbolic_link_levels)
        refuse(where.path, QStringLiteral("is a loop of symbolic links"));
    // Creating needs only the loop check. Any other status error, or a path that does not exist,
    // is left for the server to report.
    if (use == DatabaseFileUse::Create || error || !std::filesystem::exists(status))
        return;
    if (std::filesystem::is_directory(status))
        refuse(where.path, QStringLiteral("is a folder"));
    if (!std::filesystem::is_regular_file(status))
        refuse(where.path, QStringLiteral("is not a regular file (a device, a FIFO or a socket)"));
}

} // namespace qir
