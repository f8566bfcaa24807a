#!/usr/bin/env bash
# None of Qt's check macros in the tests: outside Qt's own test runner a
# failing QCOMPARE/QVERIFY/QTRY_* is recorded nowhere and the test stays
# green. GoogleTest's assertions over QTest::qWaitFor take their place.
set -euo pipefail
cd "$1"
found=$(grep -rnE '^[^/]*\b(QCOMPARE|QVERIFY2?|QTRY_[A-Z_]+|QFAIL|QEXPECT_FAIL|QSKIP)\(' \
    --include='*.cpp' --include='*.h' tests fuzz bench || true)
if [[ -n $found ]]; then
    printf "Qt's check macros (use ASSERT_TRUE(QTest::qWaitFor(...)) or EXPECT_*):\n%s\n" "$found"
    exit 1
fi
echo "test checks: no Qt check macros"
