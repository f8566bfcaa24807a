#include "cli/CliCommand.h"
#include "core/PathResolver.h"
#include "data/ConnectionString.h"
#include "data/LogDatabase.h"
#include "data/fb/DatabaseError.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace qir::cli {
namespace {

// The server creates the file as its own user, so a folder made here must
// let every user write.
void ensureServerWritableFolder(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(folder));
    QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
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
