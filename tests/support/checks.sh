# Sourced by the shell tests: the checks they share.
#   expect WHAT GOT WANT   prints "ok WHAT", or "FAIL WHAT" with both values
#                          (sets fail=1)
#   not_run WHAT           a case this machine cannot host (no mount rights):
#                          noted, and the test ends as not run (exit 77, CTest's
#                          SKIP_RETURN_CODE) unless something failed; where
#                          every case must run (QIRLOG_NO_SKIPS=1, set by CI)
#                          it is a failure
#   finish                 exits with the test's outcome
fail=0
not_run_cases=0
expect() {
    local what=$1 got=$2 want=$3
    if [[ $got == "$want" ]]; then
        echo "ok $what"
    elif [[ $got == *$'\n'* || $want == *$'\n'* ]]; then
        printf 'FAIL %s:\n--- got\n%s\n--- want\n%s\n' "$what" "$got" "$want"
        fail=1
    else
        echo "FAIL $what: got [$got] want [$want]"
        fail=1
    fi
}
not_run() {
    if [[ ${QIRLOG_NO_SKIPS:-0} == 1 ]]; then
        echo "FAIL (QIRLOG_NO_SKIPS=1) not run: $1"
        fail=1
    else
        echo "not run: $1"
        not_run_cases=$((not_run_cases + 1))
    fi
}
finish() {
    if ((fail == 0 && not_run_cases > 0)); then exit 77; fi
    exit $fail
}
# wait_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it
# succeeds (returns 0) or SECONDS have passed (returns 1).
wait_until() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        (($(date +%s%N) < deadline)) || return 1
        sleep 0.1
    done
}
