#!/usr/bin/env bash
# The viewer on a demo log database, from a fresh machine:
#   installs what is missing, builds the viewer and qirlog-cli, starts the
#   Firebird server, creates a demo log database with a few thousand
#   made-up entries (once), writes qir.ini next to the built viewer pointing
#   at it, and starts the viewer as the suite's main module would.
#
# Options:
#   --screenshot FILE  run the viewer under Xvfb instead, search for one
#                      user's entries, save the screen as FILE (PNG) and end.
# Environment: QIRLOG_BUILD_DIR (default build/), QIRLOG_DEMO_DIR (default
# /var/lib/qirlog/demo/), QIRLOG_DEMO_ENTRIES (default 5000).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${QIRLOG_BUILD_DIR:-$ROOT/build}
DEMO_DIR=${QIRLOG_DEMO_DIR:-/var/lib/qirlog/demo}
DEMO_DIR=${DEMO_DIR%/}/
ENTRIES=${QIRLOG_DEMO_ENTRIES:-5000}
TOKEN=Auditel_Quintara

screenshot=""
while (($#)); do
    case "$1" in
    --screenshot)
        [[ $# -ge 2 ]] || { echo "demo.sh: --screenshot needs a file name" >&2; exit 64; }
        screenshot=$(realpath -m "$2")
        shift 2
        ;;
    -h | --help)
        sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "demo.sh: unknown option $1 (try --help)" >&2
        exit 64
        ;;
    esac
done

say() { echo "demo.sh: $*" >&2; }

"$ROOT/scripts/install-deps.sh"

say "building the viewer and qirlog-cli in $BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target qirlog qirlog-cli >/dev/null
BIN=$BUILD/bin

"$ROOT/scripts/firebird.sh" start

# qir.ini next to the viewer: a Linux server on this machine whose database
# folder is $DEMO_DIR (the log database is its VDM_DADOS/SYSTEM.DAT).
# Written to a temporary file first, so a failed write leaves no half file.
ini_tmp=$(mktemp "$BIN/.qir.ini.XXXXXX")
printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nPORTACON=3050\r\nCaminho_Base_Dados=%s\r\n' \
    "$DEMO_DIR" >"$ini_tmp"
chmod 644 "$ini_tmp"
mv -f "$ini_tmp" "$BIN/qir.ini"
say "wrote $BIN/qir.ini (database folder $DEMO_DIR)"

database=$("$BIN/qirlog-cli" resolve B)SYSTEM.DAT
if [[ -f ${DEMO_DIR}VDM_DADOS/SYSTEM.DAT ]]; then
    say "using the existing demo log database $database"
else
    say "creating the demo log database $database with $ENTRIES entries"
    "$BIN/qirlog-cli" createdb
    "$BIN/qirlog-cli" seed "$ENTRIES"
fi

if [[ -n $screenshot ]]; then
    exec "$ROOT/scripts/screenshot.sh" "$BIN/qirlog" "$TOKEN" "$screenshot"
fi

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    say "there is no display (DISPLAY is not set), so the viewer cannot open its window."
    say "Everything else is ready. To run it on a virtual screen:"
    say "    xvfb-run -a -s '-screen 0 1280x800x24' scripts/demo.sh"
    say "or take a picture of it after a search:"
    say "    scripts/demo.sh --screenshot docs/viewer.png"
    exit 2
fi

say "starting the viewer"
exec "$BIN/qirlog" "$TOKEN"
