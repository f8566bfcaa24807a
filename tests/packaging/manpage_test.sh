#!/usr/bin/env bash
# The manual page made from the README: every command of the README's
# synopsis in it, readable by man without a warning; a README without the
# section is refused and an earlier page stays as it was.
set -u
generator=$1
readme=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

python3 "$generator" "$readme" 9.8 "$tmp/qirlog-cli.1"
expect "made" $? 0
warnings=$(MANWIDTH=80 man --warnings -l "$tmp/qirlog-cli.1" 2>&1 >"$tmp/page.txt")
expect "man has no warnings" "$warnings" ""
expect "title and version" "$(grep -c 'qirlog 9.8.*QIRLOG-CLI(1)' "$tmp/page.txt")" 1
for heading in NAME SYNOPSIS DESCRIPTION FILTERS COMMANDS; do
    expect "section $heading" "$(grep -cx "$heading" "$tmp/page.txt")" 1
done
# Each synopsis line of the README is a synopsis line of the page.
while read -r usage; do
    expect "synopsis: $usage" "$(grep -cxF -- "       $usage" "$tmp/page.txt")" 1
done < <(awk '$0 == "## qirlog-cli" {s = 1; next}
    s && /^[^ ]/ {exit}
    s && /^    qirlog-cli/ {print substr($0, 5)}' "$readme")
expect "the README's exit codes" "$(grep -cE '^       (0|1|2|64) ' "$tmp/page.txt")" 4
expect "the installed command, not the build's" "$(grep -c 'build/bin' "$tmp/page.txt")" 0

# No section: refused with the reason, the earlier page kept, no temporary left.
printf '# Something else\n\nNo command here.\n' >"$tmp/README.md"
cp "$tmp/qirlog-cli.1" "$tmp/before.1"
err=$(python3 "$generator" "$tmp/README.md" 9.8 "$tmp/qirlog-cli.1" 2>&1)
expect "no section: exit" $? 1
expect "no section: message" "$err" "readme_manpage: $tmp/README.md has no heading \"## qirlog-cli\""
cmp -s "$tmp/before.1" "$tmp/qirlog-cli.1"
expect "no section: earlier page kept" $? 0
expect "no section: nothing left behind" "$(find "$tmp" -name '.qirlog-cli.1.*' | wc -l)" 0
exit $fail
