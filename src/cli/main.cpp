// qirlog-cli: the viewer's core paths from scripts and scheduled jobs.
#include "cli/CliCommand.h"
#include "core/Error.h"
#include "core/InstallationDir.h"
#include "core/InstallationSettings.h"
#include "core/Interruption.h"
#include "core/SystemPlugins.h"
#include "core/TerminationSignals.h"
#include "core/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using qir::cli::Command;

std::vector<Command> commands() {
    return {
        qir::cli::resolveCommand(),  qir::cli::createDbCommand(), qir::cli::seedCommand(),
        qir::cli::sqlCommand(),      qir::cli::searchCommand(),   qir::cli::reportCommand(),
        qir::cli::timelineCommand(), qir::cli::templateCommand(), qir::cli::indexCommand(),
    };
}

using qir::cli::printLine;

void printUsage(std::FILE* out) {
    std::fputs("usage: qirlog-cli [--dir DIR] COMMAND [ARGS]\n"
               "       qirlog-cli COMMAND --help\n"
               "       qirlog-cli --version\n\n"
               "--dir DIR  installation folder whose qir.ini is read (default: this\n"
               "           executable's folder)\n\ncommands:\n",
               out);
    for (const Command& c : commands())
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
}

// Qt's own notes (missing runtime folder and the like) would break the rule
// that a failure is one line on stderr; QIRLOG_VERBOSE=1 shows them.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg || qEnvironmentVariableIntValue("QIRLOG_VERBOSE"))
        printLine(stderr, text);
}

// --dir names the folder whose qir.ini the command reads; when none can be
// read there every setting takes its default, which a user must be told.
void noteUnreadSettings(const QString& dir) {
    const QFileInfo folder(dir);
    const QFileInfo ini(qir::qirIniPath(qir::installationDir()));
    QString reason;
    if (!folder.exists())
        reason = QStringLiteral("the folder does not exist");
    else if (!folder.isDir())
        reason = QStringLiteral("it is not a folder");
    else if (!ini.exists())
        reason = QStringLiteral("there is no qir.ini");
    else if (!ini.isFile())
        reason = QStringLiteral("qir.ini is not a regular file");
    if (!reason.isEmpty())
        printLine(stderr,
                  QStringLiteral(
                      "qirlog-cli: no qir.ini read in %1 (%2); every setting takes its default")
                      .arg(QDir::toNativeSeparators(dir), reason));
}

// The command named on the command line, looked up before Qt starts.
bool commandDrawsText(int argc, char* argv[]) {
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "--dir") == 0)
        i += 2;
    if (i >= argc)
        return false;
    for (const Command& c : commands()) {
        if (std::strcmp(argv[i], c.name) == 0)
            return c.drawsText;
    }
    return false;
}

int run(int argc, char* argv[]) {
    // A signal ends the run at once unless an output file is being written;
    // the writer then unwinds within a moment, removing its temporary file,
    // and the exit code is 128 + the signal's number.
    const qir::TerminationSignals terminationSignals(qir::requestInterruption, 0);
    qInstallMessageHandler(quietMessages);
    // Text measuring in the report needs fonts, which need a GUI application;
    // offscreen keeps the tool usable without a display.
    qir::confinePluginsToSystemFolder();
    std::unique_ptr<QCoreApplication> app;
    if (commandDrawsText(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    qir::dropExecutableFolderFromPluginPaths();
    QStringList args = QCoreApplication::arguments().mid(1);

    // Named in a usage error's one line, so that its --help can be pointed at.
    QString commandName;
    try {
        if (!args.isEmpty() && args.front() == QLatin1String("--dir")) {
            if (args.size() < 2)
                throw qir::cli::UsageError{QStringLiteral("--dir needs a folder")};
            qir::setInstallationDir(args.at(1));
            noteUnreadSettings(args.at(1));
            args = args.mid(2);
        }
        if (args.isEmpty())
            throw qir::cli::UsageError{QStringLiteral("no command given")};
        if (args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")) {
            printUsage(stdout);
            return qir::cli::kExitOk;
        }
        if (args.front() == QLatin1String("--version")) {
            std::printf("qirlog-cli %s\n", qir::programVersion());
            return qir::cli::kExitOk;
        }
        const QString name = args.takeFirst();
        for (const Command& c : commands()) {
            if (name != QLatin1String(c.name))
                continue;
            commandName = name;
            // Commands with free-text options find --help themselves, where
            // an option name stands: "--conteudo --help" searches for it.
            if (!c.readsHelpOption && args.contains(QLatin1String("--help"))) {
                std::fputs(qir::cli::commandHelp(c).c_str(), stdout);
                return qir::cli::kExitOk;
            }
            try {
                return c.run(args);
            } catch (const qir::cli::HelpRequested&) {
                std::fputs(qir::cli::commandHelp(c).c_str(), stdout);
                return qir::cli::kExitOk;
            }
        }
        throw qir::cli::UsageError{QStringLiteral("unknown command: ") + name};
    } catch (const qir::Interrupted& e) {
        return e.exitCode;
    } catch (const qir::cli::UsageError& e) {
        // One line, like every other failure.
        const QString help = commandName.isEmpty() ? QStringLiteral("qirlog-cli --help")
                                                   : QStringLiteral("qirlog-cli ") + commandName +
                                                         QStringLiteral(" --help");
        printLine(stderr, QStringLiteral("qirlog-cli: ") + e.message + QStringLiteral(" (see ") +
                              help + QStringLiteral(")"));
        return qir::cli::kExitUsage;
    } catch (const qir::Error& e) {
        // The client's messages come in several lines; scripts read one.
        printLine(stderr, qir::cli::oneLine(e.message()));
        return qir::cli::kExitFailure;
    } catch (const std::exception& e) {
        printLine(stderr, qir::cli::oneLine(QString::fromLocal8Bit(e.what())));
        return qir::cli::kExitFailure;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const int exitCode = run(argc, argv);
    // Everything is closed and written by now. The database client's exit
    // handler would still wait a twentieth of a second for threads of its
    // own, on every run of every script.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
