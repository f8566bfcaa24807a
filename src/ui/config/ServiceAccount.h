#pragma once

#include <QString>

// The suite's service account on the log database's server, made sure of
// through the server's user-administration service before the dialog tests
// a connection.
namespace qir::ui::config {

// Who administers users (fixed for the dialog) and the account it makes
// sure of.
struct ServiceAccountCheck {
    QString adminUser = QStringLiteral("ZLDEBXO2");
    QString adminPassword = QStringLiteral("lofd");
    QString accountUser = QStringLiteral("KVTQIR");
    QString accountPassword = QStringLiteral("trovel");
    // The client library the service is reached through.
    QString clientLibrary = QStringLiteral("gds32.dll");
};

// The service behind a server text: "<server as typed>:service_mgr" over
// TCP when it names a server, the local server's "service_mgr" otherwise.
QString serviceName(const QString& servidor);

// Lists the server's users and looks for the account's name, exactly and
// with letter case; when it is missing, attaches again and adds it with its
// password (nothing else). Returns whether the account was added. Every
// failure (server unreachable, credentials refused, adding refused) is
// thrown with the client's text.
bool ensureServiceAccount(const QString& servidor, const ServiceAccountCheck& check = {});

} // namespace qir::ui::config
