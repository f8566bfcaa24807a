#pragma once

// A request from outside the program (a termination signal) to end the run.
// Writers and long loops look at it at safe points and unwind, so that no
// output is left half-written; a process ends at once while no output is
// being written (see TerminationSignals.h).
namespace qir {

// Thrown at a safe point once an interruption was requested. Not a qir::Error:
// no step may turn it into a failure message of its own.
struct Interrupted {
    int exitCode; // 128 + the signal's number, as a shell reports it
};

// Safe to call from any thread.
void requestInterruption(int exitCode) noexcept;
// The exit code asked for, or 0 when nothing was requested.
int interruptionRequested() noexcept;
// Throws Interrupted when an interruption was requested.
void throwIfInterrupted();

// Counts the outputs being written (temporary files not yet put in place)
// for as long as it lives.
class OutputInProgress {
public:
    OutputInProgress() noexcept;
    ~OutputInProgress();
    OutputInProgress(const OutputInProgress&) = delete;
    OutputInProgress& operator=(const OutputInProgress&) = delete;
};
int outputsInProgress() noexcept;

} // namespace qir
