# Sourced by the shell tests of qirlog-cli, with a name for the test's
# database folder: `source cli_fixture.sh NAME`. Gives a private log
# database place on the test server ($base, $file) with a qir.ini pointing at
# it in $tmp, both removed on exit (the database dropped first), the checks
# of checks.sh (expect, not_run, finish), sql (isql on the database,
# statements on stdin) and value (the last value an isql query prints).
name=$1-$$-$RANDOM
base=/var/lib/qirlog/$name
file=$base/VDM_DADOS/SYSTEM.DAT
tmp=$(mktemp -d)
sql() { isql-fb -q -user SYSDBA -password quillbark "localhost/3050:$file"; }
cleanup() {
    [[ -f $file ]] && echo 'DROP DATABASE;' | sql >/dev/null 2>&1
    rm -rf "$tmp" "$base"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
value() { sql | awk 'NF && $0 !~ /^=/ {v=$0} END {gsub(/^ +| +$/, "", v); print v}'; }

printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=%s/\r\n' "$base" >"$tmp/qir.ini"
