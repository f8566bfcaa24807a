#!/usr/bin/env bash
# Configures and builds the project into build/ (or $QIRLOG_BUILD_DIR).
# Extra arguments go to the CMake configure step. QIRLOG_BUILD_TARGETS (names
# separated by blanks) builds only those targets instead of everything.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${QIRLOG_BUILD_DIR:-$ROOT/build}
launcher=()
# Rebuilds of other checkouts of the tree share compiled objects.
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
fi
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
read -r -a targets <<<"${QIRLOG_BUILD_TARGETS:-}"
if ((${#targets[@]})); then targets=(--target "${targets[@]}"); fi
cmake --build "$BUILD" -j"$(nproc)" "${targets[@]}"
