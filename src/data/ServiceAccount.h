#pragma once

#include "data/LogDatabase.h"

#include <QString>

// The suite's service account on the log database's server, made sure of
// through the server's user-administration service before the connection
// dialog tests a connection.
namespace qir {

// The installation's account that administers the server's users; it may
// add users and reads no log.
const DatabaseAccount& usersAdministratorAccount();

// Who administers users (fixed for the dialog) and the account it makes
// sure of: the suite's service account of logDatabaseAccounts().
struct ServiceAccountCheck {
    QString adminUser = usersAdministratorAccount().user;
    QString adminPassword = usersAdministratorAccount().password;
    QString accountUser = logServiceAccount().user;
    QString accountPassword = logServiceAccount().password;
    // The client library the service is reached through.
    QString clientLibrary = QStringLiteral("gds32.dll");
};

// Whether a server text names a server (it is not blank: spaces and
// control characters only do not).
bool namesAServer(const QString& servidor);

// The service behind a server text: "<server as typed>:service_mgr" over
// TCP when it names a server, the local server's "service_mgr" otherwise.
QString serviceName(const QString& servidor);

// Lists the server's users and looks for the account's name, exactly and
// with letter case; when it is missing, attaches again and adds it with its
// password (nothing else). Returns whether the account was added. Every
// failure (server unreachable, credentials refused, adding refused) is
// thrown with the client's text.
bool ensureServiceAccount(const QString& servidor, const ServiceAccountCheck& check = {});

} // namespace qir
