#include "support/SkipPolicy.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A failing Qt check (QCOMPARE, QTRY_*, QVERIFY) outside Qt's own test
    // runner is recorded nowhere: it ends the process instead, so that a check
    // that slipped in still fails the test.
    qputenv("QTEST_FATAL_FAIL", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    return qir::test::exitStatus(status, *::testing::UnitTest::GetInstance());
}
