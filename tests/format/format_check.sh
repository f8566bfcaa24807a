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
present=()
for f in "${files[@]}"; do [[ -f $f ]] && present+=("$f"); done
((${#present[@]} > 0)) || { echo "no C++ files found under $root"; exit 1; }
# One run over every file: each difference is a "file:line:col: error:" line.
report=$(clang-format --dry-run --Werror "${present[@]}" 2>&1) && status=0 || status=$?
if ((status != 0)); then
    bad=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: (error|warning)' <<<"$report" | cut -d: -f1 | sort -u)
    [[ -n $bad ]] || { echo "$report"; exit 1; }
    printf 'not formatted: %s\n' $bad
    echo "$(wc -l <<<"$bad") of ${#present[@]} files differ from .clang-format"
    exit 1
fi
echo "format: ${#present[@]} files as .clang-format writes them"
