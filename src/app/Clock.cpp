/*
 * Keeps one program-wide clock pointer, starting at a static system clock that any caller can
 * swap.
 */
#include "app/Clock.h"

namespace qir {
namespace {
const SystemClock kSystemClock;
const Clock* gClock = &kSystemClock;
} // namespace

QDate SystemClock::today() const { return QDate::currentDate(); }

const Clock& clock() { return *gClock; }

// A null replacement restores the system clock, so clock() never dereferences null.
void setClock(const Clock* replacement) { gClock = replacement ? replacement : &kSystemClock; }

} // namespace qir
