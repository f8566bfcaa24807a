/*
 * A bounded queue of batches between a reader thread (put, finish) and a writer thread (take,
 * abandon). One mutex guards it, and a single condition variable is notified on every change, so
 * each waiting side rechecks its own condition.
 */
#include "index/EntryPipe.h"

namespace qir::index {

bool EntryPipe::put(Batch batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return abandoned_ || waiting_.size() < kMaxWaiting; });
    if (abandoned_)
        return false;
    waiting_.push_back(std::move(batch));
    changed_.notify_all();
    return true;
}

void EntryPipe::finish(std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    finished_ = true;
    failure_ = std::move(failure);
    changed_.notify_all();
}

bool EntryPipe::take(Batch& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_ || !waiting_.empty(); });
    // After finish(), batches still waiting are handed out first; only an empty queue ends the
    // take.
    if (waiting_.empty())
        return false;
    batch = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    changed_.notify_all();
    return true;
}

void EntryPipe::abandon() {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
}

} // namespace qir::index
