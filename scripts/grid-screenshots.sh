#!/usr/bin/env bash
# Takes the README's pictures of the result area and of the connection
# configuration dialog under a virtual X server, against the test server.
# Usage: scripts/grid-screenshots.sh [OUTDIR]   (default: docs/)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${QIRLOG_BUILD_DIR:-$ROOT/build}
OUT=${1:-$ROOT/docs}
"$ROOT/scripts/firebird.sh" start >/dev/null
cmake --build "$BUILD" -j2 --target qirlog_grid_shots >/dev/null
mkdir -p "$OUT"
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$BUILD/bin/qirlog_grid_shots" "$OUT"
