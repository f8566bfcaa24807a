#include "cli/CliCommand.h"
#include "core/PathResolver.h"
#include "data/ConnectionString.h"
#include "data/LogDatabase.h"
#include "data/fb/DatabaseError.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qir::cli {
namespace {

// The server creates and opens the file as its own account, which a folder
// made here is given: nobody else may then rename or replace the database.
// Without the right to give it away (not run by root, or no such account)
// the folder is open to every user but sticky, so that only the server's
// account may rename or remove what it created there.
constexpr char kServerAccount[] = "firebird";

void ensureServerWritableFolder(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(folder));
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(folder);
    if (const passwd* server = ::getpwnam(kServerAccount);
        server && ::chown(path.constData(), server->pw_uid, server->pw_gid) == 0 &&
        ::chmod(path.constData(), 0750) == 0)
        return;
    if (::chmod(path.constData(), 01777) != 0)
        throw Error(QStringLiteral("Cannot open the folder %1 to the server").arg(folder));
#endif
}

bool isRefusedAccount(const fb::DatabaseError& e) {
    // Wrong password or unknown user, or an account that may not create
    // databases: the next account may.
    return e.gdsCode() == isc_login ||
           e.message().contains(QLatin1String("no permission for CREATE"));
}

int run(const QStringList& args) {
    if (!args.isEmpty())
        throw UsageError{QStringLiteral("createdb takes no arguments")};
    const QString database = RetornaCaminho(QStringLiteral("B")) + QLatin1String(kLogDatabaseFile);
    const ConnectionString where = ConnectionString::parse(database);
    if (where.isThisMachine()) {
        if (QFileInfo::exists(where.path))
            throw Error(QStringLiteral("The log database already exists and was left untouched: %1")
                            .arg(database));
        ensureServerWritableFolder(QFileInfo(where.path).absolutePath());
    }
    const fb::ClientPtr client = fb::Client::load(RetornaCaminho(QStringLiteral("DLLFB")));
    const auto& accounts = logDatabaseAccounts();
    for (size_t i = 0; i < accounts.size(); ++i) {
        try {
            createLogDatabase(client, database, accounts[i]);
            std::printf("%s: created as %s\n", database.toLocal8Bit().constData(),
                        accounts[i].user.toLocal8Bit().constData());
            return int(kExitOk);
        } catch (const fb::DatabaseError& e) {
            if (i + 1 == accounts.size() || !isRefusedAccount(e))
                throw;
        }
    }
    return int(kExitFailure);
}

} // namespace

Command createDbCommand() {
    return {.name = "createdb",
            .summary = "create the installation's log database (SYSTEM.DAT)",
            .usage = {"[--dir DIR] createdb"},
            .help = "Creates the log database where the viewer looks for it (code B of qir.ini\n"
                    "followed by SYSTEM.DAT): dialect 3, page size 8192, the log schema, and the\n"
                    "grants the suite's accounts need. It connects with the accounts the viewer\n"
                    "probes, in the same order, and uses the first that may create a database.\n"
                    "An existing file is never touched: the command refuses and exits with 1.\n"
                    "On this machine, a missing database folder is created, writable by the\n"
                    "server's user.\n",
            .run = run};
}

} // namespace qir::cli
