// The viewer's program entry: the single-instance rule, the data module, the
// main window with its start checks, and the event loop.
#include "app/SingleInstance.h"
#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/InstallationDir.h"
#include "core/InstallationSettings.h"
#include "core/StartupRules.h"
#include "core/SystemPlugins.h"
#include "core/TerminationSignals.h"
#include "core/Version.h"
#include "data/Dados_Log.h"
#include "index/IndexedContent.h"
#include "ui/Accessibility.h"
#include "ui/MainWindow.h"
#include "ui/QtDialogs.h"
#include "ui/Skin.h"

#include <QApplication>
#include <atomic>
#include <cstdio>
#include <cstring>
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
    // Answered before the framework starts, so that it needs no display.
    // Only the launch token is ever a first argument, and "--version" is not it.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("qirlog %s\n", qir::programVersion());
        return 0;
    }
    namespace startup = qir::startup;
    // A termination signal (a desktop logout sends one) ends the event loop,
    // so that the windows close and the log connection is let go; a thread
    // blocked too long in the database client is ended with the signal's code.
    std::atomic<int> signalExitCode{0};
    const qir::TerminationSignals terminationSignals(
        [&signalExitCode](int exitCode) {
            signalExitCode.store(exitCode);
            if (QCoreApplication* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(application, &QCoreApplication::quit,
                                          Qt::QueuedConnection);
        },
        3000);
    const QStringList arguments = argumentsAfterProgram(argc, argv);
    qir::ui::installAccessibleRoles();
    qir::confinePluginsToSystemFolder();
    QApplication app(argc, argv);
    qir::dropExecutableFolderFromPluginPaths();
    qir::ui::installQtTranslations(app);
    qir::ui::QtDialogs messageBoxes;
    qir::setDialogs(&messageBoxes);

    const QString dataCenter = qir::readDataCenter(qir::installationDir());
    if (startup::singleInstanceRuleApplies(dataCenter) &&
        startup::restoreRunningInstance(startup::instanceName(startup::kApplicationTitle)))
        return 0;

    QApplication::setApplicationName(startup::kApplicationTitle);
    qir::ui::applySkin(app);

    int exitCode = 0;
    qir::runReported([&] {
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
        startup::InstanceBeacon beacon(startup::instanceName(startup::kApplicationTitle));
        QObject::connect(&beacon, &startup::InstanceBeacon::restoreRequested, &window,
                         &qir::ui::TfrmPrincipal_Log::restoreFromAnotherStart);
        beacon.start();

        window.showMaximized();
        exitCode = QApplication::exec();
    });
    qir::setDialogs(nullptr);
    return signalExitCode.load() ? signalExitCode.load() : exitCode;
}
