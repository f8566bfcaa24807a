/*
 * Splits a connection string at its first colon into server and path, then splits the server at
 * its first slash into host and port. isThisMachine compares the host with the local names.
 */
#include "data/ConnectionString.h"

#include <QSysInfo>

namespace qir {

ConnectionString ConnectionString::parse(const QString& text) {
    ConnectionString c;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // "C:\..." is a drive letter, not a host.
    if (colon <= 1) {
        c.path = text;
        return c;
    }
    const QString server = text.left(colon);
    c.path = text.mid(colon + 1);
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    c.host = slash < 0 ? server : server.left(slash);
    c.port = slash < 0 ? QString() : server.mid(slash + 1);
    return c;
}

bool ConnectionString::isThisMachine() const {
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

} // namespace qir
