/*
 * Runs a background thread that looks every 10 ms while a script event is open. It interrupts the
 * QJSEngine when the event outlasts its time limit, or when the process's resident memory has
 * grown past the limit since the event began. An Event brackets one script run: its constructor
 * marks the watchdog running with a fresh event number and start time. stopped() or the destructor
 * ends the watching, clears the engine's interruption and reports why it stopped. One mutex guards
 * all shared state; the watcher releases it only while reading memory use.
 */
#include "report/script/ScriptWatchdog.h"

#include <QFile>
#include <QJSEngine>

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#endif

namespace qir::report {
namespace {

constexpr std::chrono::milliseconds kLookEvery{10};

} // namespace

qint64 residentBytes() {
#if defined(Q_OS_LINUX)
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size; a missing field or an unreadable file gives
    // 0.
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
#elif defined(Q_OS_WIN)
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return static_cast<qint64>(counters.WorkingSetSize);
#else
    return 0;
#endif
}

// thread_ is declared last, so it starts only after every other member is initialised, and watch()
// can use them at once.
ScriptWatchdog::ScriptWatchdog(QJSEngine& engine, std::chrono::milliseconds timeLimit,
                               qint64 memoryLimit)
    : engine_(engine), timeLimit_(timeLimit), memoryLimit_(memoryLimit),
      thread_([this] { watch(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void ScriptWatchdog::watch() {
    std::unique_lock lock(mutex_);
    quint64 seen = 0;
    qint64 baseline = 0;
    while (!quit_) {
        // A look every few milliseconds: an event never has to wake the
        // watchdog, and most end before it looks.
        wake_.wait_for(lock, kLookEvery, [this] { return quit_; });
        if (quit_)
            break;
        if (!running_ || stop_ != Stop::None)
            continue;
        // A new event number: this round only takes the memory baseline, so each event's first
        // look measures and checks nothing.
        if (seen != event_) {
            seen = event_;
            lock.unlock();
            const qint64 resident = residentBytes();
            lock.lock();
            baseline = resident;
            continue;
        }
        if (std::chrono::steady_clock::now() - start_ > timeLimit_) {
            stop_ = Stop::Time;
            engine_.setInterrupted(true);
            continue;
        }
        lock.unlock();
        const qint64 resident = residentBytes();
        lock.lock();
        // Rechecked after relocking, because the event may have ended or a new one begun while
        // memory was read; a baseline of 0 (no figure from the system) never stops an event.
        if (running_ && seen == event_ && baseline > 0 && resident - baseline > memoryLimit_) {
            stop_ = Stop::Memory;
            engine_.setInterrupted(true);
        }
    }
}

ScriptWatchdog::Event::Event(ScriptWatchdog& watchdog) : watchdog_(watchdog) {
    {
        const std::lock_guard lock(watchdog_.mutex_);
        watchdog_.running_ = true;
        ++watchdog_.event_;
        watchdog_.start_ = std::chrono::steady_clock::now();
        watchdog_.stop_ = Stop::None;
    }
}

ScriptWatchdog::Stop ScriptWatchdog::Event::stopped() {
    const std::lock_guard lock(watchdog_.mutex_);
    const Stop stop = watchdog_.stop_;
    // done_ makes this run once, so an explicit call followed by the destructor clears running_
    // and the interruption only once.
    if (!done_) {
        watchdog_.running_ = false;
        if (stop != Stop::None)
            watchdog_.engine_.setInterrupted(false);
        done_ = true;
    }
    return stop;
}

ScriptWatchdog::Event::~Event() {
    stopped();
}

} // namespace qir::report
