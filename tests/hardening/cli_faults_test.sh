#!/usr/bin/env bash
# qirlog-cli against a log database it cannot use: every case exits non-zero
# with exactly one line on stderr and nothing on stdout. A client library
# path that is no library falls back to the platform's and still works.
set -u
cli=$(readlink -f "$1")
name=cli-faults-$$-$RANDOM
base=/var/lib/qirlog/$name
tmp=$(mktemp -d)
sql() { isql-fb -q -user SYSDBA -password quillbark "localhost/3050:$1"; }
cleanup() {
    [[ -f $base/good/VDM_DADOS/SYSTEM.DAT ]] &&
        echo 'DROP DATABASE;' | sql "$base/good/VDM_DADOS/SYSTEM.DAT" >/dev/null 2>&1
    rm -rf "$tmp" "$base"
}
trap cleanup EXIT
fail=0
qirini() { # folder, extra lines
    printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=%s/\r\n%b' "$1" "${2:-}"
}

mkdir -p "$base/missing/VDM_DADOS" "$base/garbage/VDM_DADOS" "$base/empty/VDM_DADOS"
head -c 65536 /dev/urandom >"$base/garbage/VDM_DADOS/SYSTEM.DAT"
: >"$base/empty/VDM_DADOS/SYSTEM.DAT"
chown -R firebird: "$base" 2>/dev/null || true

# A working database for the library fallback case.
qirini "$base/good" >"$tmp/qir.ini"
"$cli" --dir "$tmp" createdb >/dev/null 2>&1 || { echo "FAIL createdb"; exit 1; }
"$cli" --dir "$tmp" seed 20 --from 2016-01-01 --to 2016-01-30 >/dev/null 2>&1 || { echo "FAIL seed"; exit 1; }
echo 'not a shared library' >"$tmp/fake.so"

check_fails() { # what, qir.ini contents
    local what=$1
    printf '%s' "$2" >"$tmp/qir.ini"
    local out code lines
    out=$(timeout 60 "$cli" --dir "$tmp" search --data1 01/01/2016 2>"$tmp/err"); code=$?
    lines=$(wc -l <"$tmp/err")
    if [[ $code -eq 0 || $code -eq 124 ]]; then
        echo "FAIL $what: exit $code"; fail=1
    elif [[ $lines -ne 1 || ! -s $tmp/err ]]; then
        echo "FAIL $what: stderr has $lines lines:"; cat "$tmp/err"; fail=1
    elif [[ -n $out ]]; then
        echo "FAIL $what: stdout [$out]"; fail=1
    else
        echo "ok $what (exit $code): $(cat "$tmp/err")"
    fi
}

check_fails "server unreachable" "$(qirini "$base/good" 'PORTACON=1\r\n')"
check_fails "unknown server host" "$(qirini "$base/good" | sed 's/Servidor=localhost/Servidor=no-such-host.invalid/')"
check_fails "database file missing" "$(qirini "$base/missing")"
check_fails "not a database" "$(qirini "$base/garbage")"
check_fails "empty database file" "$(qirini "$base/empty")"
check_fails "folder that does not exist" "$(qirini "$base/no/such/folder")"
check_fails "qir.ini missing" ""
rm -f "$tmp/qir.ini"
# The settings' defaults are used, and said so, before the one line of the failure.
out=$(timeout 60 "$cli" --dir "$tmp/not-there" search --data1 01/01/2016 2>"$tmp/err"); code=$?
if [[ $code -ne 0 && $(wc -l <"$tmp/err") -eq 2 &&
      $(head -1 "$tmp/err") == "qirlog-cli: no qir.ini read in $tmp/not-there (the folder does not exist); every setting takes its default" ]]; then
    echo "ok installation folder missing (exit $code): $(tail -1 "$tmp/err")"
else echo "FAIL installation folder missing: exit $code"; cat "$tmp/err"; fail=1; fi

# A library named for the other platform means this platform's client.
for lib in "DLLCON=fbclient.dll" "CaminhoDLLCON=C:/Firebird/bin/\r\nDLLCON=GDS32.DLL"; do
    qirini "$base/good" "$lib\r\n" >"$tmp/qir.ini"
    out=$(timeout 60 "$cli" --dir "$tmp" search --data1 01/01/2016 2>"$tmp/err"); code=$?
    if [[ $code -eq 0 && $out == "-> 20 registro(s) encontrado(s)" ]]; then echo "ok library fallback [$lib]"
    else echo "FAIL library fallback [$lib]: exit $code [$out]"; cat "$tmp/err"; fail=1; fi
done
# A path of this platform that is not a library or does not exist is an
# error naming it, never a quiet switch to another client.
for case in "$tmp/|fake.so" "/no/such/dir/|libfbclient.so.2"; do
    folder=${case%|*} name=${case#*|}
    check_fails "library $folder$name" "$(qirini "$base/good" "CaminhoDLLCON=$folder\r\nDLLCON=$name\r\n")"
    grep -qF "Cannot load the Firebird client library $folder$name: " "$tmp/err" ||
        { echo "FAIL library $folder$name: the error does not name it"; fail=1; }
done
exit $fail
