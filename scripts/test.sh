#!/usr/bin/env bash
# The whole test run from a fresh machine: packages, build, server, tests.
# Options: --sanitize builds with AddressSanitizer + UndefinedBehaviorSanitizer
# into build-asan/; --lifetimes does so for the tests that guard lifetimes and
# threads only (what CI runs after the whole suite); --tsan builds with
# ThreadSanitizer into build-tsan/ and runs the tests labelled "threads"
# unless other ctest arguments choose. Further arguments go to
# ctest (e.g. -R resolver). QIRLOG_NO_SKIPS=1 (CI sets it) makes a case
# skipped for want of something this machine should have a failure.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

cmake_args=()
ctest_args=()
# Observers and links that outlive each other, the export's page workers,
# the index builder's threads, the single-instance beacon, the grid and pane
# torn down with their window.
lifetime_tests=(resultset_tests startup_tests index_differential_tests report_export_tests
    ui_result_area_tests)
tsan=0
for a in "$@"; do
    case "$a" in
    --lifetimes)
        export QIRLOG_BUILD_TARGETS="${lifetime_tests[*]}"
        ctest_args+=(-R "^($(IFS='|'; echo "${lifetime_tests[*]}"))\$")
        ;&
    --sanitize)
        cmake_args+=(-DQIRLOG_SANITIZE=ON)
        export QIRLOG_BUILD_DIR=${QIRLOG_BUILD_DIR:-$ROOT/build-asan}
        export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
        export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}
        export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
        ;;
    --tsan)
        cmake_args+=(-DQIRLOG_TSAN=ON)
        tsan=1
        export QIRLOG_BUILD_DIR=${QIRLOG_BUILD_DIR:-$ROOT/build-tsan}
        export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
        ;;
    *) ctest_args+=("$a") ;;
    esac
done
BUILD=${QIRLOG_BUILD_DIR:-$ROOT/build}
if ((tsan)) && ((${#ctest_args[@]} == 0)); then
    ctest_args=(-L threads)
fi

t0=$(date +%s)
"$ROOT/scripts/install-deps.sh"
t1=$(date +%s)
"$ROOT/scripts/build.sh" "${cmake_args[@]}"
t2=$(date +%s)
"$ROOT/scripts/firebird.sh" start
# A server found running may be one on its way out (a stop that hangs after
# SIGTERM): it must answer a query, or it is started afresh.
if ! "$ROOT/scripts/firebird.sh" status >/dev/null 2>&1; then
    "$ROOT/scripts/firebird.sh" restart
fi
export QT_QPA_PLATFORM=offscreen
status=0
(cd "$BUILD" && ctest --output-on-failure "${ctest_args[@]}") || status=$?
t3=$(date +%s)
echo "test.sh: install $((t1 - t0)) s, build $((t2 - t1)) s, tests $((t3 - t2)) s"
exit $status
