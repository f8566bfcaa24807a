#pragma once

#include <QString>

namespace qir {

// Turns a short code into the folder, connection string, file path or setting
// that a module of the suite needs, from qir.ini in the installation folder.
// Settings are read afresh at every call. Some codes make sure a folder
// exists, creating one level when it is missing.
class PathResolver {
public:
    // `dir` is the installation folder, ending in a separator.
    explicit PathResolver(QString dir);

    // Throws ResolverError when a folder cannot be created and ConvertError
    // when the year check fails.
    QString RetornaCaminho(const QString& code) const;

private:
    QString dir_;
};

// The resolver for the running installation (installationDir()).
QString RetornaCaminho(const QString& code);

} // namespace qir
