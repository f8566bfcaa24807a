/*
 * Turns a gtest run's status into the test program's exit status. Each skipped test is listed on
 * standard error, and the run then counts as not run or, with QIRLOG_NO_SKIPS=1, as failed.
 */
#include "support/SkipPolicy.h"

#include <QtGlobal>
#include <cstdio>

namespace qir::test {

int exitStatus(int gtestStatus, const ::testing::UnitTest& run) {
    // A failure, or a run with no skips, passes gtest's status through unchanged and lists
    // nothing.
    if (gtestStatus != 0 || run.skipped_test_count() == 0)
        return gtestStatus;
    // An unset or non-numeric variable reads as 0, so only the value 1 turns skips into failures.
    const bool skipsFail = qEnvironmentVariableIntValue("QIRLOG_NO_SKIPS") == 1;
    for (int s = 0; s < run.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *run.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            if (test.result()->Skipped())
                std::fprintf(stderr, "%s %s.%s\n",
                             skipsFail ? "FAILED (skipped):" : "not run:", suite.name(),
                             test.name());
        }
    }
    if (skipsFail) {
        std::fprintf(stderr, "QIRLOG_NO_SKIPS=1: this machine is expected to run every case\n");
        return 1;
    }
    return kNotRunExitCode;
}

} // namespace qir::test
