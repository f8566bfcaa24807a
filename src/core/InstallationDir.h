#pragma once

#include <QString>

namespace qir {

// The folder of the running executable, with its trailing separator: where
// qir.ini, the report template and the content index are read. Tests and the
// command-line tool's --dir option point it elsewhere.
QString installationDir();

// Where the program writes the files it keeps for the user (Log.xml,
// system.ini), with its trailing separator: the installation folder when it
// is this user's own and nobody else may write in it (a copy built or
// unpacked by the user; root on an installed copy), otherwise the user's own
// folder <data home>/qirlog (~/.local/share/qirlog), made closed to others
// when missing. So nobody can plant a link where another user's file goes.
QString userFilesDir();

// Overrides installationDir(); an empty text restores the executable's folder.
void setInstallationDir(const QString& dir);

} // namespace qir
