#include "report/export/PagePipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qir::exports {
namespace {

// The pictures of the slots stay within this, the pages' own size permitting.
constexpr std::size_t kPicturesBudget = 128u * 1024u * 1024u;
// Pages are made ready on one thread, a few times faster than the slowest
// worker draws and encodes them: more workers than this would wait for
// pages.
constexpr std::size_t kMostEncoders = 4;

// One slot's thread: runs the jobs given to it one at a time, and `leave`
// before it ends. Destroyed, it finishes the job in hand first: the job
// reads the caller's state for its slot.
class SlotThread {
public:
    explicit SlotThread(std::function<void()> leave)
        : thread_([this, leave = std::move(leave)] { run(leave); }) {}
    SlotThread(const SlotThread&) = delete;
    SlotThread& operator=(const SlotThread&) = delete;
    ~SlotThread() {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // REQUIRES: the job before was waited for.
    void start(std::function<void()> job) {
        {
            const std::lock_guard lock(mutex_);
            job_ = std::move(job);
            busy_ = true;
            error_ = nullptr;
        }
        wake_.notify_all();
    }

    // Waits for the job in hand; rethrows what it threw.
    void wait() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !busy_; });
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    void run(const std::function<void()>& leave) {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return busy_ || ending_; });
            if (!busy_)
                break;
            const std::function<void()> job = std::exchange(job_, nullptr);
            lock.unlock();
            std::exception_ptr error;
            try {
                job();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            busy_ = false;
            error_ = error;
            wake_.notify_all();
        }
        lock.unlock();
        if (leave)
            leave();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> job_;
    bool busy_ = false; // from start() until the job is done
    std::exception_ptr error_;
    bool ending_ = false;
    std::thread thread_; // last: starts once the rest is made
};

} // namespace

void exportPagesPipelined(std::size_t pageCount, std::size_t workers,
                          const std::function<void(std::size_t page, std::size_t slot)>& prepare,
                          const std::function<void(std::size_t page, std::size_t slot)>& work,
                          const std::function<void(std::size_t page, std::size_t slot)>& finish,
                          const std::function<void(std::size_t slot)>& leave) {
    if (pageCount == 0)
        return;
    workers = std::max<std::size_t>(workers, 1);
    const std::size_t slotCount = std::min(workers + 1, pageCount);
    // Unwinding destroys the threads first, and each finishes its job before
    // the caller's state for its slot can go.
    std::vector<std::unique_ptr<SlotThread>> threads;
    for (std::size_t slot = 0; slot < slotCount; ++slot)
        threads.push_back(std::make_unique<SlotThread>(
            leave ? std::function<void()>([&leave, slot] { leave(slot); })
                  : std::function<void()>()));
    std::deque<std::size_t> inFlight;
    const auto finishOldest = [&] {
        const std::size_t page = inFlight.front();
        inFlight.pop_front();
        threads[page % slotCount]->wait(); // rethrows what the worker threw
        finish(page, page % slotCount);
    };
    for (std::size_t page = 0; page < pageCount; ++page) {
        const std::size_t slot = page % slotCount;
        prepare(page, slot);
        // The slot made ready next belongs to the oldest page in flight.
        if (inFlight.size() == workers)
            finishOldest();
        inFlight.push_back(page);
        threads[slot]->start([&work, page, slot] { work(page, slot); });
    }
    while (!inFlight.empty())
        finishOldest();
}

namespace {

// How many pictures of `size` the budget holds, one at least.
std::size_t affordablePictures(QSize size) {
    const std::size_t pictureBytes = std::max<std::size_t>(
        1, std::size_t(std::max(size.width(), 1)) * std::size_t(std::max(size.height(), 1)) * 4);
    return std::max<std::size_t>(1, kPicturesBudget / pictureBytes);
}

} // namespace

std::size_t pageEncodersFor(QSize size) {
    const std::size_t mostEncoders =
        std::min<std::size_t>(kMostEncoders, std::max(1u, std::thread::hardware_concurrency()));
    // One picture per slot: one more than the workers'.
    return std::clamp<std::size_t>(affordablePictures(size) - 1, 1, mostEncoders);
}

std::size_t pagesInFlightFor(QSize size) {
    const std::size_t encoders = pageEncodersFor(size);
    return encoders + 2 <= affordablePictures(size) ? encoders + 1 : encoders;
}

} // namespace qir::exports
