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

# Ends the viewer started `after` seconds ago with SIGTERM; checks how soon
# and with which code it ends.
term_after() { # what, seconds, longest ms
    local what=$1 after=$2 longest=$3
    "$tmp/qirlog" Auditel_Quintara >/dev/null 2>&1 &
    local pid=$! start took code
    sleep "$after"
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

# Connected: the client library (and its own signal handlers) loaded.
term_after "connected viewer" 4 1000

# Blocked in a connect to a server that never answers: the event loop cannot
# run, so the viewer is ended once its grace time is over.
coproc SILENT { exec python3 "$here/silent_listener.py" 60; }
read -r -u "${SILENT[0]}" port
printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nPORTACON=%s\r\nCaminho_Base_Dados=%s/\r\n' "$port" "$base" >"$tmp/qir.ini"
term_after "viewer blocked in a connect" 2 4000
kill "$SILENT_PID" 2>/dev/null
exit $fail
