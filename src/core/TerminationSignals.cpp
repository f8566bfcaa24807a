#include "core/TerminationSignals.h"

#include "core/Interruption.h"

#include <atomic>
#include <chrono>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>
#endif

namespace qir {

struct TerminationSignals::Watcher {
    std::function<void(int)> onSignal;
    int cleanExitMs = 0;
    std::atomic<bool> stopping{false};
#ifndef Q_OS_WIN
    std::thread thread;
    sigset_t signals{};
#endif

    // Gives the program its time to end by itself, then ends it; returns
    // only when the program is ending by itself meanwhile.
    void endAfterGrace(int exitCode) {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        const auto waitWhile = [&](milliseconds limit, auto&& condition) {
            while (!stopping.load() && steady_clock::now() - start < limit && condition())
                std::this_thread::sleep_for(milliseconds(10));
        };
        waitWhile(milliseconds(cleanExitMs), [] { return true; });
        waitWhile(milliseconds(cleanExitMs + 2000), [] { return outputsInProgress() > 0; });
        if (stopping.load())
            return;
#ifdef Q_OS_WIN
        ExitProcess(UINT(exitCode));
#else
        _exit(exitCode);
#endif
    }

    void handle(int signalNumber) {
        const int exitCode = 128 + signalNumber;
        onSignal(exitCode);
        endAfterGrace(exitCode);
    }
};

#ifdef Q_OS_WIN

namespace {

std::atomic<TerminationSignals::Watcher*> activeWatcher{nullptr};

BOOL WINAPI consoleControl(DWORD event) {
    TerminationSignals::Watcher* watcher = activeWatcher.load();
    if (!watcher)
        return FALSE;
    // The console's events in the place of the signals they stand for.
    watcher->handle(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 2 : 15);
    return TRUE;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, int cleanExitMs)
    : watcher_(std::make_unique<Watcher>()) {
    watcher_->onSignal = std::move(onSignal);
    watcher_->cleanExitMs = cleanExitMs;
    activeWatcher.store(watcher_.get());
    SetConsoleCtrlHandler(consoleControl, TRUE);
}

TerminationSignals::~TerminationSignals() {
    watcher_->stopping.store(true);
    SetConsoleCtrlHandler(consoleControl, FALSE);
    activeWatcher.store(nullptr);
}

#else

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, int cleanExitMs)
    : watcher_(std::make_unique<Watcher>()) {
    Watcher& w = *watcher_;
    w.onSignal = std::move(onSignal);
    w.cleanExitMs = cleanExitMs;
    sigemptyset(&w.signals);
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&w.signals, s);
    // Every thread started from here on inherits the mask, the client
    // library's included: the signals reach the watcher only.
    pthread_sigmask(SIG_BLOCK, &w.signals, nullptr);
    w.thread = std::thread([&w] {
        while (!w.stopping.load()) {
            // Woken now and then to see whether the program is ending.
            const timespec wait{0, 100 * 1000 * 1000};
            const int signalNumber = sigtimedwait(&w.signals, nullptr, &wait);
            if (signalNumber > 0) {
                if (!w.stopping.load())
                    w.handle(signalNumber);
                return;
            }
        }
    });
}

TerminationSignals::~TerminationSignals() {
    watcher_->stopping.store(true);
    // Wakes the watcher at once rather than at its next look: a short
    // command would otherwise wait for it at every exit.
    pthread_kill(watcher_->thread.native_handle(), SIGHUP);
    watcher_->thread.join();
}

#endif

} // namespace qir
