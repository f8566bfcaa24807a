/*
 * Keeps the requested exit code and the count of open outputs in atomics, so any thread can set or
 * read them; an exit code of zero means nothing was requested.
 */
#include "core/Interruption.h"

#include <atomic>

namespace qir {
namespace {

std::atomic<int> requestedExitCode{0};
std::atomic<int> openOutputs{0};

} // namespace

void requestInterruption(int exitCode) noexcept {
    requestedExitCode.store(exitCode);
}

int interruptionRequested() noexcept {
    return requestedExitCode.load();
}

void throwIfInterrupted() {
    if (const int code = requestedExitCode.load())
        throw Interrupted{code};
}

OutputInProgress::OutputInProgress() noexcept {
    ++openOutputs;
}

OutputInProgress::~OutputInProgress() {
    --openOutputs;
}

int outputsInProgress() noexcept {
    return openOutputs.load();
}

} // namespace qir
