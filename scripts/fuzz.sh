#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for a
# fixed number of runs over its corpus in fuzz/corpus/<name>. Not part of CI.
# Usage: scripts/fuzz.sh [RUNS] [FUZZER...]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build-fuzz
RUNS=${1:-200000}
shift || true

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQIRLOG_FUZZ=ON -DQIRLOG_BUILD_TESTS=OFF -DQIRLOG_BUILD_BENCH=OFF >/dev/null
fuzzers=("$@")
if ((${#fuzzers[@]} == 0)); then
    mapfile -t fuzzers < <(cd "$ROOT/fuzz/corpus" && ls)
fi
for name in "${fuzzers[@]}"; do
    cmake --build "$BUILD" -j"$(nproc)" --target "fuzz_$name" >/dev/null
    # Findings go to a scratch copy: the committed corpus stays small.
    work=$(mktemp -d)
    cp -r "$ROOT/fuzz/corpus/$name/." "$work/"
    # Room to grow past the largest seed (a whole report template).
    largest=$(find "$work" -type f -printf '%s\n' | sort -n | tail -1)
    max_len=$(( ${largest:-0} + 1024 > 4096 ? ${largest:-0} + 1024 : 4096 ))
    # Crash inputs outlive the scratch folder.
    mkdir -p "$BUILD/artifacts"
    echo "== fuzz_$name: $RUNS runs"
    (cd "$work" && QT_QPA_PLATFORM=offscreen "$BUILD/bin/fuzz_$name" -runs="$RUNS" \
        -max_len="$max_len" -artifact_prefix="$BUILD/artifacts/$name-" -print_final_stats=1 "$work" 2>&1 | grep -E 'stat::number_of_executed_units|Done|ERROR|crash' || true)
    # The grown search corpus is what the server check runs over:
    # QIRLOG_SEARCH_SAMPLE=build-fuzz/samples/search build/bin/hardening_generated_search_tests
    if [[ $name == search ]]; then
        rm -rf "$BUILD/samples/search"
        mkdir -p "$BUILD/samples/search"
        find "$work" -type f | head -n 5000 | xargs -r cp -t "$BUILD/samples/search"
    fi
    rm -rf "$work"
done
