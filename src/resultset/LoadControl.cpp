/*
 * Handles the cross-thread side of a load's stop request. cancel() sets an atomic flag. Then,
 * under the same mutex that guards setting and clearing the interruption, it calls the loader's
 * current interruption at most once.
 */
#include "resultset/LoadControl.h"

#include <utility>

namespace qir::rs {

void LoadControl::cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
    const std::lock_guard lock(mutex_);
    // interrupted_ keeps a second cancel() from calling the same interruption again. Holding the
    // mutex through the call makes clearInterruption wait until the call returns.
    if (interrupt_ && !interrupted_) {
        interrupted_ = true;
        try {
            interrupt_();
        } catch (...) {
            // The loader still stops at its next row.
        }
    }
}

void LoadControl::setInterruption(std::function<void()> interrupt) {
    const std::lock_guard lock(mutex_);
    interrupt_ = std::move(interrupt);
    interrupted_ = false;
}

bool LoadControl::clearInterruption() {
    const std::lock_guard lock(mutex_);
    interrupt_ = {};
    const bool interrupted = interrupted_;
    interrupted_ = false;
    return interrupted;
}

LoadInterruption::LoadInterruption(LoadControl* control, std::function<void()> interrupt,
                                   std::function<void()> cleanUp)
    : control_(control), cleanUp_(std::move(cleanUp)) {
    if (control_)
        control_->setInterruption(std::move(interrupt));
}

void LoadInterruption::end() noexcept {
    // Exchanging to null first means a second end(), or the destructor after an explicit end(),
    // does nothing.
    LoadControl* const control = std::exchange(control_, nullptr);
    if (control && control->clearInterruption() && cleanUp_) {
        try {
            cleanUp_();
        } catch (...) {
            // Nothing left to clear on a connection that is gone.
        }
    }
}

} // namespace qir::rs
