#!/usr/bin/env bash
# Stops and kills the test server under qirlog-cli and the viewer and checks
# how they come out of it. Not part of CI: it takes the shared server away
# from anything else using it. Needs root and a build (scripts/build.sh).
#
#   scripts/server-drill.sh [ROUNDS]    (default 5 kills per case)
#
# Cases: the server stopped before a run; killed (SIGKILL) in the middle of
# a search of 200,000 entries; killed in the middle of a report preparation
# exported to PDF; a server that accepts and never answers (the default
# connect bound, and SIGINT/SIGTERM ending the CLI at once). Each time the CLI must exit 1 with one line on stderr and
# leave the previous export whole, and after a restart the same command must
# work again. The viewer's cases are hardening_server_drill_tests.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${QIRLOG_BUILD_DIR:-$ROOT/build}
ROUNDS=${1:-5}
ENTRIES=200000
DATA=/var/lib/qirlog/server-drill
INSTALL=$(mktemp -d)
CLI=$BUILD/bin/qirlog-cli
FB=$ROOT/scripts/firebird.sh
trap 'rm -rf "$INSTALL"; "$FB" start >/dev/null 2>&1' EXIT

say() { echo "server-drill: $*"; }
kill_server() { kill -KILL "$(cat /run/qirlog-firebird.pid)"; }
restart() { "$FB" start >/dev/null 2>&1 || { say "the server does not start again"; exit 1; }; }
failures=0
fail() { say "FAIL $*"; failures=$((failures + 1)); }

printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nPORTACON=3050\r\nCaminho_Base_Dados=%s/\r\n' "$DATA" >"$INSTALL/qir.ini"
"$FB" start >/dev/null 2>&1
# The 200,000 entries are made once and kept for later drills.
if [[ $("$CLI" --dir "$INSTALL" search --data1 01/01/1990 2>/dev/null) != "-> $ENTRIES registro(s) encontrado(s)" ]]; then
    say "creating $DATA with $ENTRIES entries"
    rm -rf "$DATA"
    install -d -o firebird -g firebird "$DATA/VDM_DADOS"
    "$CLI" --dir "$INSTALL" createdb >/dev/null && "$CLI" --dir "$INSTALL" seed "$ENTRIES" >/dev/null 2>&1 ||
        { say "cannot create the drill database"; exit 1; }
fi

# Runs the CLI with `args`, killing the server after `delay` seconds (none:
# the server is already down). Sets: code, errlines, killed_before_end.
run_with_kill() {
    local delay=$1; shift
    "$CLI" --dir "$INSTALL" "$@" >"$INSTALL/out" 2>"$INSTALL/err" &
    local pid=$!
    killed_before_end=0
    if [[ -n $delay ]]; then
        sleep "$delay"
        if kill -0 "$pid" 2>/dev/null; then killed_before_end=1; fi
        kill_server
    fi
    wait "$pid"; code=$?
    errlines=$(wc -l <"$INSTALL/err")
}

check_failed_once() { # what
    if ((code != 1 || errlines != 1)); then
        fail "$1: exit $code, $errlines stderr lines: $(head -c 300 "$INSTALL/err")"
        return 1
    fi
    echo "  $1: exit 1: $(cat "$INSTALL/err")"
}

check_works_again() { # what
    local out
    out=$("$CLI" --dir "$INSTALL" search --data1 01/01/1990 2>&1)
    [[ $out == "-> $ENTRIES registro(s) encontrado(s)" ]] || fail "$1: after the restart: $out"
}

say "server stopped before the run"
"$FB" stop >/dev/null 2>&1
run_with_kill "" search --data1 01/01/1990
check_failed_once "search, server stopped"
run_with_kill "" report --data1 01/01/1990 --export pdf "$INSTALL/log.pdf"
check_failed_once "report, server stopped"
[[ -e $INSTALL/log.pdf ]] && fail "report, server stopped: a PDF was written"
restart
check_works_again "stopped"

say "server killed in the middle of a search of $ENTRIES entries ($ROUNDS rounds)"
mid_search=0
for ((r = 0; r < ROUNDS; r++)); do
    delay=$(printf '0.%d' $((2 + r % 6)))
    run_with_kill "$delay" search --data1 01/01/1990
    if ((killed_before_end)); then
        mid_search=$((mid_search + 1))
        check_failed_once "search killed after ${delay}s"
    else
        say "  search finished before ${delay}s (exit $code); not counted"
    fi
    restart
    check_works_again "search round $r"
done

say "server killed in the middle of a report preparation ($ROUNDS rounds)"
mid_report=0
printf 'previous report' >"$INSTALL/log.pdf"
for ((r = 0; r < ROUNDS; r++)); do
    delay=$((2 + r % 3))
    run_with_kill "$delay" report --data1 01/01/1990 --export pdf "$INSTALL/log.pdf"
    if ((killed_before_end)); then
        mid_report=$((mid_report + 1))
        check_failed_once "report killed after ${delay}s"
        [[ $(cat "$INSTALL/log.pdf") == "previous report" ]] || fail "report round $r: the previous PDF changed"
    else
        say "  report finished before ${delay}s (exit $code); not counted"
    fi
    left=$(find "$INSTALL" -maxdepth 1 -type f ! -name qir.ini ! -name log.pdf ! -name out ! -name err | wc -l)
    ((left == 0)) || fail "report round $r: $left stray files in the target folder"
    restart
    check_works_again "report round $r"
done

say "a server that accepts and never answers (a hung server)"
coproc SILENT { exec python3 "$ROOT/tests/hardening/silent_listener.py" 300; }
read -r -u "${SILENT[0]}" silent_port
printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nPORTACON=%s\r\nCaminho_Base_Dados=%s/\r\n' \
    "$silent_port" "$DATA" >"$INSTALL/silent.ini"
mkdir -p "$INSTALL/silent" && cp "$INSTALL/silent.ini" "$INSTALL/silent/qir.ini"
# The default bound: three connects (two probes and the real one) of 15 s.
start=$(date +%s)
"$CLI" --dir "$INSTALL/silent" search --data1 01/01/1990 >/dev/null 2>"$INSTALL/err"; code=$?
took=$(( $(date +%s) - start ))
if ((code != 1 || took > 50)) || ! grep -q "did not answer within 15 s" "$INSTALL/err"; then
    fail "hung server: exit $code after ${took}s: $(head -c 300 "$INSTALL/err")"
else
    echo "  hung server: gave up after ${took}s: $(cat "$INSTALL/err")"
fi
for sig in INT TERM; do
    "$CLI" --dir "$INSTALL/silent" report --data1 01/01/1990 --export pdf "$INSTALL/log.pdf" >/dev/null 2>&1 &
    pid=$!
    sleep 2
    start=$(date +%s%N); kill -s "$sig" "$pid"; wait "$pid"; code=$?
    took=$(( ($(date +%s%N) - start) / 1000000 ))
    want=$((128 + $(kill -l "$sig")))
    ((code == want && took < 2000)) || fail "hung server, SIG$sig: exit $code after ${took} ms"
    [[ $(cat "$INSTALL/log.pdf") == "previous report" ]] || fail "hung server, SIG$sig: the previous PDF changed"
done
kill "$SILENT_PID" 2>/dev/null
restart

say "the viewer (hardening_server_drill_tests)"
QIRLOG_DRILL_DIR=$INSTALL QIRLOG_FIREBIRD_SH=$FB QT_QPA_PLATFORM=offscreen \
    "$BUILD/bin/hardening_server_drill_tests" || fail "viewer drill"
restart

say "CLI: $mid_search searches and $mid_report report preparations killed midway, plus 2 runs on a stopped server; $failures failures"
exit $((failures > 0))
