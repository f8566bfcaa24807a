#pragma once

#include <QString>

namespace qir {

// The parts of a database connection string: "host/port:path",
// "host:path" or a plain path (the local server's embedded access).
struct ConnectionString {
    QString host; // empty for a plain path
    QString port; // empty when not given
    QString path;

    static ConnectionString parse(const QString& text);
    // True when the server named is this machine, so that `path` is a file
    // here too.
    bool isThisMachine() const;
};

} // namespace qir
