#pragma once

#include <QStringList>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qir::cli {

// Exit codes of qirlog-cli (documented in the README).
enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1, // the command failed: message on stderr
    kExitRefused = 2, // the search refused its input (its own message)
    kExitUsage = 64,  // wrong command line
};

// Thrown for a wrong command line; main() prints the message on one line
// with a pointer to the command's --help.
struct UsageError {
    QString message;
};

// Thrown by a command that reads "--help" among its own options.
struct HelpRequested {};

// One sub-command: its name, a one-line summary, its synopsis, the rest of
// its --help text and the function that runs it with the arguments after
// its name. Each command's file fills it in by field name.
struct Command {
    const char* name = "";
    const char* summary = "";
    // Its synopsis lines, each as it follows "qirlog-cli ". A "\n" inside
    // one marks where --help breaks it; the rest goes under the command's
    // arguments. The README's "qirlog-cli" section shows the same lines
    // (the test cli_usage_readme compares them).
    std::vector<const char*> usage;
    // What --help prints after the synopsis.
    const char* help = "";
    std::function<int(const QStringList& args)> run;
    // The command's own option reader recognises --help (throwing
    // HelpRequested); otherwise "--help" anywhere asks for the help.
    bool readsHelpOption = false;
    // The command lays out or draws text: it needs fonts, and with them a
    // GUI application (offscreen), whose start and end cost a fifth of a
    // second that a search from a script should not pay.
    bool drawsText = false;
};

// The command's --help: "usage: qirlog-cli " and its synopsis lines, then
// its help text.
std::string commandHelp(const Command& command);

// Each command's file defines one of these.
Command resolveCommand();
Command createDbCommand();
Command seedCommand();
Command sqlCommand();
Command searchCommand();
Command reportCommand();
Command timelineCommand();
Command templateCommand();
Command indexCommand();

// A message on one line: the client library and the report engine give
// several lines, which a log file or a scheduler's mail would split. Lines
// are joined by a blank after a full stop or the like, by "; " otherwise.
QString oneLine(const QString& message);

// Throws qir::Error "<what failed>: <message on one line>".
[[noreturn]] void failWith(const QString& whatFailed, const QString& message);

// `text` and a line break on `out`, in the terminal's encoding.
void printLine(std::FILE* out, const QString& text);

} // namespace qir::cli
