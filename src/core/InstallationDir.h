#pragma once

#include <QString>

namespace qir {

// The folder of the running executable, with its trailing separator: where
// qir.ini, system.ini and Log.xml live. Tests and the command-line tool's
// --dir option point it elsewhere.
QString installationDir();

// Overrides installationDir(); an empty text restores the executable's folder.
void setInstallationDir(const QString& dir);

} // namespace qir
