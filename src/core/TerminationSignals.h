#pragma once

#include <functional>
#include <memory>

namespace qir {

// Ends the program on SIGINT, SIGTERM and SIGHUP (Ctrl+C and the closing of
// the console on Windows), however long its own thread is blocked in the
// database client, whose library installs handlers of its own that would
// swallow them.
//
// REQUIRES: created first thing in main(), before any other thread exists:
// the signals are blocked in every thread and taken by a thread of its own.
//
// On a signal, `onSignal(exitCode)` runs on that thread (exitCode is 128 +
// the signal's number). The program then has `cleanExitMs` to end by itself;
// after that it is ended with the exit code as soon as no output is being
// written (qir::OutputInProgress), and at the latest two seconds later.
class TerminationSignals {
public:
    TerminationSignals(std::function<void(int exitCode)> onSignal, int cleanExitMs);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    struct Watcher; // the platform's part

private:
    std::unique_ptr<Watcher> watcher_;
};

} // namespace qir
