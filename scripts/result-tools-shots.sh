#!/usr/bin/env bash
# Takes the README's pictures of the grid's tools under a virtual X server,
# against the test server: the main window with a two-column sort and the
# timeline, the grid's context menu, the window of surrounding entries, and
# the timeline chart qirlog-cli draws.
# Usage: scripts/result-tools-shots.sh [OUTDIR]   (default: docs/)
set -euo pipefail
if [[ ${1:-} != --on-virtual-screen ]]; then
    ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    "$ROOT/scripts/firebird.sh" start >/dev/null
    exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" --on-virtual-screen "$@"
fi
shift
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BIN=${QIRLOG_BUILD_DIR:-$ROOT/build}/bin
OUT=$(readlink -f "${1:-$ROOT/docs}")
mkdir -p "$OUT"
name=shots-tools-$$-$RANDOM
base=/var/lib/qirlog/$name
dir=$(mktemp -d)
cleanup() {
    [[ -n ${pid:-} ]] && { kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    [[ -f $base/VDM_DADOS/SYSTEM.DAT ]] &&
        echo 'DROP DATABASE;' | isql-fb -q -user SYSDBA -password quillbark \
            "localhost/3050:$base/VDM_DADOS/SYSTEM.DAT" >/dev/null 2>&1
    rm -rf "$dir" "$base"
}
trap cleanup EXIT
printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=%s/\r\n' "$base" >"$dir/qir.ini"
cp "$BIN/qirlog" "$BIN/qirlog-cli" "$dir/"
"$dir/qirlog-cli" createdb >/dev/null
"$dir/qirlog-cli" seed 2400 --from 2016-01-01 --to 2016-02-29 >/dev/null 2>&1
"$dir/qirlog-cli" seed 1200 --from 2016-01-10 --to 2016-01-24 >/dev/null 2>&1
"$dir/qirlog-cli" seed 600 --from 2016-02-05 --to 2016-02-08 >/dev/null 2>&1
"$dir/qirlog-cli" timeline --data1 01012016 --png "$OUT/timeline-cli.png" >/dev/null

openbox >/dev/null 2>&1 &
sleep 1
"$dir/qirlog" Auditel_Quintara >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do
    window=$(xdotool search --name "^Visualizador de Log" 2>/dev/null | head -1) && [[ -n $window ]] && break
    sleep 0.2
done
[[ -n ${window:-} ]] || { echo "result-tools-shots.sh: the viewer did not show" >&2; exit 1; }
sleep 1
xdotool windowactivate --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$1"; }
# The start date has the focus: type it and search.
xdotool type --delay 30 01012016
xdotool key alt+p
sleep 2
# Titles: DATA by Ctrl+click, turned descending, then ACAO.
title_y=$((Y + 152))
ctrl_click() { xdotool mousemove --sync "$1" "$title_y" keydown ctrl click 1 keyup ctrl; sleep 0.7; }
ctrl_click $((X + 40))
ctrl_click $((X + 40))
ctrl_click $((X + 140))
xdotool key ctrl+t
sleep 1
shot "$OUT/result-tools-sort-timeline.png"
xdotool mousemove --sync $((X + 60)) $((Y + 200)) click 3
sleep 1
shot "$OUT/result-tools-menu.png"
xdotool key Escape
xdotool mousemove --sync $((X + 60)) $((Y + 200)) click 3
sleep 0.7
xdotool key r
sleep 2
near=$(xdotool search --name "^Registros próximos" | head -1)
# An hour each way: the seeded entries lie some minutes apart.
xdotool windowactivate --sync "$near" key alt+m ctrl+a type 60
xdotool key Return
sleep 2
import -window "$near" "$OUT/result-tools-around.png"
echo "pictures in $OUT"
