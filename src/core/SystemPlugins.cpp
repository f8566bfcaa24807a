#include "core/SystemPlugins.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace qir {

void confinePluginsToSystemFolder() {
    // Asked before an application object exists, Qt answers with the folder
    // it was built for: a qt.conf beside the executable is read only once
    // there is one.
    const QString systemFolder = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    QCoreApplication::setLibraryPaths({systemFolder});
}

} // namespace qir
