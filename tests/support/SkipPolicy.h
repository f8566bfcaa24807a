#pragma once

#include <gtest/gtest.h>

namespace qir::test {

// The exit status CTest reads as "not run" (SKIP_RETURN_CODE of every test).
inline constexpr int kNotRunExitCode = 77;

// What a test program's run means to CTest: a failure fails; a run where a
// case skipped because the machine cannot host it (no mount rights, no
// devices) is "not run" rather than a pass; and where the machine is known to
// host every case (QIRLOG_NO_SKIPS=1, set by CI), a skip is a failure.
int exitStatus(int gtestStatus, const ::testing::UnitTest& run);

} // namespace qir::test
