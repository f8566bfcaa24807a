#!/usr/bin/env bash
# The viewer ends on SIGTERM (a desktop logout sends it) once the database
# client is loaded, and while a connect to a server that never answers
# blocks it. Run offscreen from a private installation folder (the viewer
# reads qir.ini beside itself).
set -u
viewer=$(readlink -f "$1")
cli=$(readlink -f "$2")
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/cli_fixture.sh" viewer-signals
ms() { echo $(( $(date +%s%N) / 1000000 )); }
"$cli" --dir "$tmp" createdb >/dev/null || { echo "FAIL createdb"; exit 1; }
cp "$viewer" "$tmp/qirlog"
export QT_QPA_PLATFORM=offscreen

# Starts the viewer, waits until `ready PID` says it is in the state to test
# (at most 30 s), ends it with SIGTERM and checks how soon and with which code
# it ends.
term_when() { # what, ready, longest ms
    local what=$1 ready=$2 longest=$3
    "$tmp/qirlog" Auditel_Quintara >/dev/null 2>&1 &
    local pid=$! start took code
    if ! wait_until 30 "$ready" "$pid"; then
        echo "FAIL $what: never got there"; kill -KILL "$pid" 2>/dev/null; fail=1; return
    fi
    if ! kill -0 "$pid" 2>/dev/null; then echo "FAIL $what: the viewer ended by itself"; fail=1; return; fi
    (sleep 30; kill -KILL "$pid") >/dev/null 2>&1 &
    local watchdog=$!
    start=$(ms); kill -TERM "$pid"
    wait "$pid"; code=$?; took=$(( $(ms) - start ))
    kill "$watchdog" 2>/dev/null
    expect "$what: exit code" "$code" 143
    (( took <= longest )) && echo "ok $what: ended $took ms after SIGTERM" ||
        { echo "FAIL $what: took $took ms"; kill -KILL "$pid" 2>/dev/null; fail=1; }
}

# Connected: the client library (and its own signal handlers) loaded, the
# viewer's attachment in the server's list.
attached() { (($(echo "SELECT COUNT(*) FROM MON\$ATTACHMENTS WHERE MON\$REMOTE_PID = $1;" | value) > 0)); }
term_when "connected viewer" attached 1000

# Blocked in a connect to a server that never answers: the event loop cannot
# run, so the viewer is ended once its grace time is over.
coproc SILENT { exec python3 "$here/silent_listener.py" 60; }
read -r -u "${SILENT[0]}" port
printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nPORTACON=%s\r\nCaminho_Base_Dados=%s/\r\n' "$port" "$base" >"$tmp/qir.ini"
# Blocked: the listener took its connection ("accepted 1").
accepted() { local line; read -r -t 0.1 -u "${SILENT[0]}" line && [[ $line == "accepted "* ]]; }
term_when "viewer blocked in a connect" accepted 4000
kill "$SILENT_PID" 2>/dev/null
exit $fail
