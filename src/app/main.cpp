// The viewer's program entry: the single-instance rule, the data module, the
// main window with its start checks, and the event loop.
#include "app/Dialogs.h"
#include "app/InstallationDir.h"
#include "app/InstallationSettings.h"
#include "app/startup/ErrorReport.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/StartupRules.h"
#include "data/Dados_Log.h"
#include "index/IndexedContent.h"
#include "ui/MainWindow.h"
#include "ui/QtDialogs.h"
#include "ui/Skin.h"

#include <QApplication>

#include <optional>

namespace {

// Only the first argument is ever looked at (the launch token). It is taken
// before the framework removes the options it understands itself, so that
// the token is compared with exactly what the caller passed.
QStringList argumentsAfterProgram(int argc, char* argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

} // namespace

int main(int argc, char* argv[]) {
    namespace startup = qir::startup;
    const QStringList arguments = argumentsAfterProgram(argc, argv);
    QApplication app(argc, argv);
    qir::ui::QtDialogs messageBoxes;
    qir::setDialogs(&messageBoxes);

    const QString dataCenter = qir::readDataCenter(qir::installationDir());
    if (startup::singleInstanceRuleApplies(dataCenter) &&
        startup::restoreRunningInstance(startup::kApplicationTitle))
        return 0;

    QApplication::setApplicationName(startup::kApplicationTitle);
    qir::ui::applySkin(app);

    int exitCode = 0;
    startup::runReported([&] {
        // The data module comes first and goes last: destroying it closes
        // the log connection on the way out.
        qir::TdmLog dataModule;
        // Content searches ask the installation's content index first.
        dataModule.contentIndex =
            std::make_unique<qir::index::IndexedContent>(qir::index::contentIndexFile());
        qir::ui::TfrmPrincipal_Log window(arguments);
        if (window.startRefused())
            return;

        // The running instance carries the title: a later start finds it here.
        startup::InstanceBeacon beacon(startup::kApplicationTitle);
        QObject::connect(&beacon, &startup::InstanceBeacon::restoreRequested, &window,
                         &qir::ui::TfrmPrincipal_Log::restoreFromAnotherStart);
        beacon.start();

        window.showMaximized();
        exitCode = QApplication::exec();
    });
    qir::setDialogs(nullptr);
    return exitCode;
}
