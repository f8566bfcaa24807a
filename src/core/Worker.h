#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace qir {

// A thread of its own that runs the tasks it is given one after the other,
// while the thread that gives them goes on with its own work, and carries
// what a task throws back to that thread: the next run() or wait() throws
// it, as it was thrown.
class Worker {
public:
    Worker();
    // Waits for the task in hand; a failure nobody waited for is dropped.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Waits for the task before (throwing its failure, and then `task` does
    // not run), then starts `task` on the worker.
    void run(std::function<void()> task);
    // Waits for the task in hand; throws its failure.
    void wait();

private:
    void loop();
    void waitIdle(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> task_; // empty: idle
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::thread thread_; // last: started once the rest is ready
};

} // namespace qir
