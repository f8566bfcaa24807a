/*
 * Lets a test case that needs an unprivileged user still run when the suite runs as root. It
 * starts the same test binary again under setpriv as nobody, filtered to the current case, and
 * turns the child's result into gtest failures. The boolean it returns tells the caller whether
 * the case has already been handled elsewhere.
 */
#include "support/Unprivileged.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qir::test {

bool runAsUnprivilegedUser() {
    if (geteuid() != 0)
        return false;
    // The run below, still root: the user was not changed.
    if (qEnvironmentVariableIsSet("QIRLOG_UNPRIVILEGED_RUN")) {
        ADD_FAILURE() << "meant to run as nobody, yet running as root";
        return true;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Whatever the case writes goes to a temporary folder nobody may use.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    env.insert(QStringLiteral("QIRLOG_UNPRIVILEGED_RUN"), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("setpriv"),
              {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
               QStringLiteral("--clear-groups"), QStringLiteral("--"),
               QCoreApplication::applicationFilePath(), filter});
    // Waits up to two minutes; this also returns false when setpriv could not be started at all.
    if (!run.waitForFinished(120000)) {
        ADD_FAILURE() << "setpriv did not run the case as nobody: "
                      << run.errorString().toStdString();
        return true;
    }
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << "as nobody:\n" << output.toStdString();
    // The run must have been the case itself, not an empty filter.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << "as nobody:\n"
                                                                        << output.toStdString();
    // True on every root path, so the caller never runs the case body as root.
    return true;
}

} // namespace qir::test
