#include "core/SystemPlugins.h"

#include <QCoreApplication>
#include <QLibraryInfo>

// A static library's resources must be registered by name.
static void initQtConfResource() {
    Q_INIT_RESOURCE(qtconf);
}

namespace qir {

void confinePluginsToSystemFolder() {
    // Qt reads the first qt.conf it finds, and looks in the program's own
    // resources before the executable's folder.
    initQtConfResource();
}

void dropExecutableFolderFromPluginPaths() {
    QCoreApplication::setLibraryPaths({QLibraryInfo::path(QLibraryInfo::PluginsPath)});
}

} // namespace qir
