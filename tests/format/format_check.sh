#!/usr/bin/env bash
# Every C++ file of the tree is as the project's .clang-format writes it.
# Lists the files that differ and fails; `clang-format -i FILE` mends one.
set -euo pipefail
root=$1
cd "$root"
command -v clang-format >/dev/null || { echo "clang-format is missing (install-deps.sh installs it)"; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c')
else
    mapfile -t files < <(find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' -o -name '*.c')
fi
((${#files[@]} > 0)) || { echo "no C++ files found under $root"; exit 1; }
bad=()
for f in "${files[@]}"; do
    [[ -f $f ]] || continue
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if ((${#bad[@]})); then
    printf 'not formatted: %s\n' "${bad[@]}"
    echo "${#bad[@]} of ${#files[@]} files differ from .clang-format"
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format writes them"
