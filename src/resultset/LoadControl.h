#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <mutex>

namespace qir::rs {

// Thrown through a load that was asked to stop (LoadControl::cancel()). Not
// a qir::Error: a cancelled load is the user's choice, never a failure to
// report.
struct LoadCancelled {};

// One load of rows as two threads see it: the thread that loads tells how
// many rows it holds so far, and any other thread may read that and ask the
// load to stop. The loader looks at the request between rows; a wait inside
// a call it cannot leave by itself (the server working before its next row)
// it breaks off through the interruption it sets for that call.
//
// Thread-safe; the loader's side (rowsLoaded(), throwIfCancelled(), the
// interruption) is used by one thread at a time.
class LoadControl {
public:
    LoadControl() = default;
    LoadControl(const LoadControl&) = delete;
    LoadControl& operator=(const LoadControl&) = delete;

    // The loader's count of rows loaded so far.
    void setRowsLoaded(qint64 rows) noexcept { rows_.store(rows, std::memory_order_relaxed); }
    qint64 rowsLoaded() const noexcept { return rows_.load(std::memory_order_relaxed); }

    // Asks the load to stop; calls the interruption set (once), if any; a
    // failing interruption leaves the stop to the loader's next row. Later
    // calls change nothing.
    void cancel();
    bool cancelRequested() const noexcept { return cancelled_.load(std::memory_order_relaxed); }
    // Throws LoadCancelled once cancel() was called.
    void throwIfCancelled() const {
        if (cancelRequested())
            throw LoadCancelled{};
    }

    // The loader: from now on cancel() calls `interrupt`, from cancel()'s
    // thread. A cancel() that came before is not repeated: the loader looks
    // at cancelRequested() after this.
    void setInterruption(std::function<void()> interrupt);
    // The loader: cancel() no longer calls the interruption; when this
    // returns, no call of it is under way. Returns whether it was called,
    // so that the loader can clear what it may have left behind.
    bool clearInterruption();

private:
    std::atomic<qint64> rows_{0};
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_; // guards the interruption and its call
    std::function<void()> interrupt_;
    bool interrupted_ = false;
};

// The interruption of one call, set for as long as this lives.
class LoadInterruption {
public:
    // `cleanUp` runs at the end when `interrupt` was called.
    LoadInterruption(LoadControl* control, std::function<void()> interrupt,
                     std::function<void()> cleanUp);
    ~LoadInterruption() { end(); }
    LoadInterruption(const LoadInterruption&) = delete;
    LoadInterruption& operator=(const LoadInterruption&) = delete;

    // Clears the interruption now (and cleans up after it); later calls do
    // nothing.
    void end() noexcept;

private:
    LoadControl* control_;
    std::function<void()> cleanUp_;
};

} // namespace qir::rs
