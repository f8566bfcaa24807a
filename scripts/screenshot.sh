#!/usr/bin/env bash
# Runs the viewer on a virtual screen (Xvfb), searches the entries changed
# ("ALTEROU") since the first day of last month, and saves the viewer's
# window as a PNG file. scripts/demo.sh --screenshot prepares everything and
# calls this.
# usage: scripts/screenshot.sh VIEWER TOKEN OUT.png
set -euo pipefail
if [[ ${1:-} != --on-virtual-screen ]]; then
    [[ $# -eq 3 ]] || { echo "usage: $0 VIEWER TOKEN OUT.png" >&2; exit 64; }
    exec xvfb-run -a -s "-screen 0 1024x640x24 -nolisten tcp" "$0" --on-virtual-screen "$@"
fi
shift
viewer=$1 token=$2 out=$3
say() { echo "screenshot.sh: $*" >&2; }

"$viewer" "$token" &
pid=$!
# The database client library catches SIGTERM without ending the program,
# so the viewer is ended through its own "&Sair" and killed only if that
# does not work.
stop_viewer() {
    [[ -n ${window:-} ]] && xdotool windowfocus "$window" key alt+s 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return; }
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
trap stop_viewer EXIT

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Visualizador de Log' 2>/dev/null | head -n1 || true)
    [[ -n $window ]] && break
    kill -0 "$pid" 2>/dev/null || { say "the viewer ended before showing its window"; exit 1; }
    sleep 0.1
done
[[ -n $window ]] || { say "the viewer's window did not appear"; exit 1; }
sleep 1 # the show step connects and fills the lists
xdotool windowfocus --sync "$window"

# The focus starts in the start date; Enter moves on through the fields.
since=$(date -d "$(date +%Y-%m-01) -1 month" +%d%m%Y)
xdotool type --delay 30 "$since"
for _ in 1 2 3 4 5; do xdotool key --delay 30 Return; done # end date, times, user: to the action
xdotool type --delay 30 ALTEROU
xdotool key --delay 30 alt+p
sleep 2

mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
say "saved $out ($(identify -format '%wx%h' "$out"))"
