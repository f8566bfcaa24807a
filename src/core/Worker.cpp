/*
 * Runs one task at a time on a background thread. The mutex guards task_, failure_ and stopping_,
 * and the single condition variable wakes both sides at every change. A non-empty task_ means busy
 * until the worker clears it after the task returns. At that point it stores whatever the task
 * threw in failure_, and the next run() or wait() rethrows and clears it.
 */
#include "core/Worker.h"

#include <utility>

namespace qir {

Worker::Worker() : thread_([this] { loop(); }) {}

Worker::~Worker() {
    {
        std::unique_lock lock(mutex_);
        waitIdle(lock);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Worker::waitIdle(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return !task_; });
}

void Worker::run(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    waitIdle(lock);
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    task_ = std::move(task);
    lock.unlock();
    changed_.notify_all();
}

void Worker::wait() {
    std::unique_lock lock(mutex_);
    waitIdle(lock);
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void Worker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return task_ || stopping_; });
        if (!task_)
            return;
        // Copied rather than moved, so task_ stays set and waiters keep seeing the worker busy
        // until the task has finished.
        std::function<void()> task = task_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // Overwritten after every task, so success leaves it null.
        failure_ = failure;
        task_ = nullptr;
        changed_.notify_all();
    }
}

} // namespace qir
