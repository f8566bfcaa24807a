#!/usr/bin/env bash
# Remakes the preview pictures under docs/: the preview window on a virtual X
# display (whole page, zoomed with a Find hit) and pages 1 and 2 of the PDF
# export rendered by pdftoppm. Needs a build (scripts/build.sh).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${QIRLOG_BUILD_DIR:-$ROOT/build}
OUT=$ROOT/docs
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
    "$BUILD/bin/preview_shots" "$WORK"
cp "$WORK/preview-whole-page.png" "$WORK/preview-zoomed.png" "$OUT/"
pdftoppm -r 60 -png -f 1 -l 2 "$WORK/log-report.pdf" "$WORK/pdf-page"
cp "$WORK/pdf-page-1.png" "$OUT/pdf-export-page-1.png"
cp "$WORK/pdf-page-2.png" "$OUT/pdf-export-page-2.png"
ls -l "$OUT"
