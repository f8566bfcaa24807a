/*
 * Keeps one global clock pointer, starting at the system clock; ClockScope swaps it in and
 * restores the previous one, so nested scopes must end in reverse order.
 */
#include "core/Clock.h"

namespace qir {
namespace {
const SystemClock kSystemClock;
const Clock* gClock = &kSystemClock;
} // namespace

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

const Clock& clock() {
    return *gClock;
}

ClockScope::ClockScope(const Clock& replacement) : previous_(gClock) {
    gClock = &replacement;
}

ClockScope::~ClockScope() {
    gClock = previous_;
}

} // namespace qir
