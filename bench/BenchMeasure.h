#pragma once

// What the benchmarks measure a run with: CPU and wall time of a piece of
// work, and the process's peak resident memory since the last reset.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <ctime>
#include <functional>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace qir::bench {

struct Timing {
    double cpu = 0;  // seconds of this process's CPU, every thread
    double wall = 0; // seconds
};

inline Timing timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    const std::clock_t start = std::clock();
    work();
    return {double(std::clock() - start) / CLOCKS_PER_SEC, timer.nsecsElapsed() / 1e9};
}

// Gives back what earlier runs freed and restarts the peak (Linux), so the
// next peakMiB() is the next run's own.
inline void resetPeakMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The peak resident set since the last reset, in MiB; -1 where unknown.
inline double peakMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace qir::bench
