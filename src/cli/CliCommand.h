#pragma once

#include <QStringList>

#include <functional>

namespace qir::cli {

// Exit codes of qirlog-cli (documented in the README).
enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,   // the command failed: message on stderr
    kExitRefused = 2,   // the search refused its input (its own message)
    kExitUsage = 64,    // wrong command line
};

// Thrown for a wrong command line; main() prints the message and the usage.
struct UsageError {
    QString message;
};

// One sub-command: its name, a one-line summary, its --help text and the
// function that runs it with the arguments after its name.
struct Command {
    const char* name;
    const char* summary;
    const char* help;
    std::function<int(const QStringList& args)> run;
};

// Each command's file defines one of these.
Command resolveCommand();
Command createDbCommand();
Command seedCommand();

} // namespace qir::cli
