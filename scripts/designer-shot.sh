#!/usr/bin/env bash
# Runs the report designer on a virtual screen (Xvfb) over the built-in log
# report template, selects the company name in the page header and saves
# the window as a PNG file (the README's picture of the designer).
# usage: scripts/designer-shot.sh [OUT.png]   (default docs/designer.png)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ ${1:-} != --on-virtual-screen ]]; then
    QIRLOG_BUILD_TARGETS="qirlog-designer" "$ROOT/scripts/build.sh" >/dev/null
    exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" --on-virtual-screen \
        "${1:-$ROOT/docs/designer.png}"
fi
out=$2
# A folder of its own: without LogReport.xml beside it the designer opens the
# built-in template.
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
cp "$ROOT/build/bin/qirlog-designer" "$dir/"
"$dir/qirlog-designer" >/dev/null 2>&1 &
pid=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Modelo do relat' 2>/dev/null | head -n1 || true)
    [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { echo "designer-shot.sh: the designer's window did not appear" >&2; exit 1; }
xdotool windowsize --sync "$window" 1280 800
sleep 1
# The company name, clicked where it stands on the page (the canvas starts
# under the menu and the toolbar).
xdotool mousemove --window "$window" 300 160 click 1
sleep 1
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "designer-shot.sh: saved $out ($(identify -format '%wx%h' "$out"))" >&2
