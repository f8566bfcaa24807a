#pragma once

#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

// Interrupts a script event that runs too long or makes the process grow too
// much. The script runs on the report's thread; a thread of the watchdog's
// own looks every few milliseconds. Watching an event costs two uncontended
// locks, so short handlers pay almost nothing.
namespace qir::report {

class ScriptWatchdog {
public:
    enum class Stop { None, Time, Memory };

    ScriptWatchdog(QJSEngine& engine, std::chrono::milliseconds timeLimit, qint64 memoryLimit);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    // Watches the event between construction and stopped().
    class Event {
    public:
        explicit Event(ScriptWatchdog& watchdog);
        ~Event();
        Event(const Event&) = delete;
        Event& operator=(const Event&) = delete;
        // Why the watchdog stopped the event, if it did; the engine can run
        // again afterwards.
        Stop stopped();

    private:
        ScriptWatchdog& watchdog_;
        bool done_ = false;
    };

private:
    void watch();

    QJSEngine& engine_;
    const std::chrono::milliseconds timeLimit_;
    const qint64 memoryLimit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool running_ = false;
    quint64 event_ = 0;
    std::chrono::steady_clock::time_point start_;
    Stop stop_ = Stop::None;
    std::thread thread_;
};

// The process's resident memory in bytes; 0 where the system does not say.
qint64 residentBytes();

} // namespace qir::report
