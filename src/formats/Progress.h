#pragma once

#include <functional>

namespace qir::exports {

// What a writer tells as it goes: after each page or row, how many are done
// of how many; returning false cancels the writing, which then leaves the
// target as it was.
using Progress = std::function<bool(int done, int total)>;

} // namespace qir::exports
