#!/usr/bin/env bash
# Builds and runs a benchmark against the test server; not part of ctest.
# usage: scripts/bench.sh [fetch_bench] [ARGS...]   (default: fetch_bench)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${QIRLOG_BUILD_DIR:-$ROOT/build}
name=fetch_bench
if [[ $# -gt 0 && $1 != -* ]]; then name=$1; shift; fi
"$ROOT/scripts/firebird.sh" start
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target "$name"
exec "$BUILD/bin/$name" "$@"
