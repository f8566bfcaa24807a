#!/usr/bin/env bash
# qirlog-cli in hostile surroundings: a server that accepts and never
# answers, signals, a database path that is a loop of symbolic links,
# devices and FIFOs as output files, accented installation folders, odd
# qir.ini files and --dir places, a seed interrupted by every signal.
set -u
cli=$(readlink -f "$1")
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/cli_fixture.sh" cli-surroundings
ms() { echo $(( $(date +%s%N) / 1000000 )); }
qirini() { printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=%s\r\n%b' "$1" "${2:-}"; }

# --- A server that accepts and never answers ---------------------------------
coproc SILENT { exec python3 "$here/silent_listener.py" 120; }
read -r -u "${SILENT[0]}" port
# The listener's next "accepted N" line within $1 seconds: a client now waits
# for an answer that never comes. Sets $accepted to N.
accepted=0
next_accept() {
    local line
    read -r -t "$1" -u "${SILENT[0]}" line && [[ $line == "accepted "* ]] && accepted=${line#accepted }
}
qirini "$base/silent/" "PORTACON=$port\r\n" >"$tmp/qir.ini"
start=$(ms)
err=$(QIRLOG_CONNECT_TIMEOUT=1 timeout 30 "$cli" --dir "$tmp" search --data1 01/01/2016 2>&1 >/dev/null); code=$?
took=$(( $(ms) - start ))
expect "silent server: exit" "$code" 1
[[ $err == *"The server did not answer within 1 s." ]] && echo "ok silent server: message [$err]" ||
    { echo "FAIL silent server message: $err"; fail=1; }
# One time limit: the first probe that meets it ends the connect (the other
# account's probe and the connect itself would wait as long again).
(( took < 3500 )) && echo "ok silent server: gave up after $took ms" || { echo "FAIL silent server took $took ms"; fail=1; }
next_accept 5
expect "silent server: the connects it took" "$accepted" 1

mkdir -p "$tmp/out"
for sig in INT TERM HUP; do
    want=$((128 + $(kill -l "$sig")))
    "$cli" --dir "$tmp" report --data1 01/01/2016 --layout "$tmp/out/layout.json" --export pdf "$tmp/out/r.pdf" \
        >/dev/null 2>"$tmp/err" &
    pid=$!
    next_accept 30 || { echo "FAIL SIG$sig: qirlog-cli never reached the silent server"; fail=1; }
    start=$(ms); kill -s "$sig" "$pid"; wait "$pid"; code=$?; took=$(( $(ms) - start ))
    expect "SIG$sig during a hung connect: exit code" "$code" "$want"
    (( took < 2000 )) && echo "ok SIG$sig ended it in $took ms" || { echo "FAIL SIG$sig took $took ms"; fail=1; }
    expect "SIG$sig: nothing written" "$(ls -A "$tmp/out")" ""
done
kill "$SILENT_PID" 2>/dev/null

# --- Database paths that must not reach the server --------------------------
mkdir -p "$base/loop/VDM_DADOS" && ln -s SYSTEM.DAT "$base/loop/VDM_DADOS/SYSTEM.DAT"
qirini "$base/loop/" >"$tmp/qir.ini"
for command in "search --data1 01/01/2016" "createdb" "seed 5"; do
    err=$("$cli" --dir "$tmp" $command 2>&1 >/dev/null); code=$?
    expect "symlink loop, $command: exit" "$code" 1
    [[ $err == *"The database file $base/loop/VDM_DADOS/SYSTEM.DAT is a loop of symbolic links; it was not handed to the server" ]] &&
        echo "ok symlink loop, $command refused" || { echo "FAIL symlink loop, $command: $err"; fail=1; }
done

# --- Accented installation folders, Windows-1252 and UTF-8 qir.ini ----------
for encoding in WINDOWS-1252 UTF-8; do
    folder="$base/Instalação $encoding/"
    qirini "$folder" | iconv -f UTF-8 -t "$encoding" >"$tmp/qir.ini"
    out=$("$cli" --dir "$tmp" createdb 2>&1); code=$?
    expect "$encoding qir.ini: createdb" "$code" 0
    [[ -f "${folder}VDM_DADOS/SYSTEM.DAT" ]] && echo "ok $encoding: the folder has its real name" ||
        { echo "FAIL $encoding: no ${folder}VDM_DADOS/SYSTEM.DAT ($out)"; ls "$base"; fail=1; }
    "$cli" --dir "$tmp" seed 12 --from 2016-01-01 --to 2016-01-05 >/dev/null 2>&1
    expect "$encoding: search" "$("$cli" --dir "$tmp" search --data1 01/01/2016 2>&1)" "-> 12 registro(s) encontrado(s)"
    echo 'DROP DATABASE;' | isql-fb -q -user SYSDBA -password quillbark "localhost/3050:${folder}VDM_DADOS/SYSTEM.DAT" >/dev/null 2>&1
done

# --- The working database for the rest ---------------------------------------
qirini "$base/" >"$tmp/qir.ini"
"$cli" --dir "$tmp" createdb >/dev/null || { echo "FAIL createdb"; exit 1; }

# Seed progress only on a terminal.
"$cli" --dir "$tmp" seed 3000 --from 2016-01-01 --to 2016-01-30 >/dev/null 2>"$tmp/err"
expect "seed writes nothing on stderr that is not a terminal" "$(cat "$tmp/err")" ""

# --- An interrupted seed leaves the log numbering entries ---------------------
suite_insert() { echo "INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG, MODULO) VALUES ('SUITE TESTE', 'MSG', NULL, '$1', 'M'); COMMIT;" | sql 2>&1; }
entries() { echo 'SELECT COUNT(*) FROM LOG;' | value; }
more_entries_than() { (($(entries) > $1)); }
for sig in KILL TERM INT; do
    before=$(entries)
    "$cli" --dir "$tmp" seed 2000000 >/dev/null 2>&1 &
    pid=$!
    # Running: its first entries committed.
    wait_until 60 more_entries_than "$before" || { echo "FAIL seed ($sig): no entry committed"; fail=1; }
    expect "while a seed runs ($sig), the suite's insert" "$(suite_insert "during $sig")" ""
    kill -s "$sig" "$pid"; wait "$pid" 2>/dev/null; code=$?
    [[ $sig == KILL ]] || expect "seed ended by SIG$sig: exit code" "$code" $((128 + $(kill -l "$sig")))
    expect "after SIG$sig: TBI_LOG active" "$(echo "SELECT RDB\$TRIGGER_INACTIVE FROM RDB\$TRIGGERS WHERE RDB\$TRIGGER_NAME = 'TBI_LOG';" | value)" 0
    expect "after SIG$sig: the suite's insert" "$(suite_insert "after $sig")" ""
done
expect "the suite's entries numbered and stamped" \
    "$(echo "SELECT COUNT(*) FROM LOG WHERE USUARIO = 'SUITE TESTE' AND ID > 0 AND DATA = CURRENT_DATE;" | value)" 6

# --- Devices and FIFOs as output files ----------------------------------------
if mknod "$tmp/null" c 1 3 2>/dev/null && mknod "$tmp/full" c 1 7 2>/dev/null; then
    "$cli" --dir "$tmp" search --data1 01/01/2016 --data2 02/01/2016 --xml "$tmp/null" >/dev/null 2>&1
    expect "search --xml to a null device: exit" "$?" 0
    [[ -c $tmp/null ]] && echo "ok the null device is still a device" || { echo "FAIL the null device was replaced"; fail=1; }
    err=$("$cli" --dir "$tmp" report --data1 01/01/2016 --data2 02/01/2016 --export pdf "$tmp/full" 2>&1 >/dev/null); code=$?
    expect "report --export pdf to a full device: exit" "$code" 1
    expect "full device: the system's reason" "$err" "Cannot create file \"$tmp/full\". No space left on device"
    [[ -c $tmp/full ]] && echo "ok the full device is still a device" || { echo "FAIL the full device was replaced"; fail=1; }
else
    not_run "devices as output files: cannot make devices here (mknod)"
fi
mkfifo "$tmp/fifo"
(timeout 60 cat "$tmp/fifo" >"$tmp/from-fifo") &
reader=$!
"$cli" --dir "$tmp" search --data1 01/01/2016 --data2 02/01/2016 --xml "$tmp/fifo" >/dev/null 2>&1
expect "search --xml to a FIFO: exit" "$?" 0
wait "$reader"
"$cli" --dir "$tmp" search --data1 01/01/2016 --data2 02/01/2016 --xml "$tmp/regular.xml" >/dev/null 2>&1
cmp -s "$tmp/from-fifo" "$tmp/regular.xml" && echo "ok the FIFO's reader got the whole packet" ||
    { echo "FAIL the FIFO's reader got $(stat -c %s "$tmp/from-fifo") bytes"; fail=1; }
[[ -p $tmp/fifo ]] && echo "ok the FIFO is still a FIFO" || { echo "FAIL the FIFO was replaced"; fail=1; }
(timeout 60 cat "$tmp/fifo" >"$tmp/layout-from-fifo") &
reader=$!
timeout 60 "$cli" --dir "$tmp" report --data1 01/01/2016 --data2 02/01/2016 --layout "$tmp/fifo" >/dev/null 2>&1
expect "report --layout to a FIFO: exit" "$?" 0
wait "$reader"
grep -q '"totalPages": ' "$tmp/layout-from-fifo" && echo "ok the FIFO's reader got the layout" ||
    { echo "FAIL the FIFO's reader got [$(head -c 40 "$tmp/layout-from-fifo")]"; fail=1; }

# --- A full disk: the system's reason, the previous files kept ----------------
# (In a user namespace of its own where the machine gives no mount rights:
# see with_mount_rights.sh.)
mkdir -p "$tmp/small"
if mount -t tmpfs -o size=128k tmpfs "$tmp/small" 2>/dev/null; then
    trap 'umount "$tmp/small" 2>/dev/null; cleanup' EXIT
    printf 'previous' >"$tmp/small/Log.xml"; printf 'previous' >"$tmp/small/layout.json"
    head -c 1M /dev/zero >"$tmp/small/filler" 2>/dev/null
    for run in "search --xml $tmp/small/Log.xml" "report --layout $tmp/small/layout.json"; do
        err=$("$cli" --dir "$tmp" $run --data1 01/01/2016 2>&1 >/dev/null); code=$?
        expect "full disk, $run: exit" "$code" 1
        [[ $err == *'". No space left on device' ]] && echo "ok full disk, $run: $err" ||
            { echo "FAIL full disk, $run: $err"; fail=1; }
    done
    expect "full disk: previous files kept, nothing left" \
        "$(cat "$tmp/small/Log.xml" "$tmp/small/layout.json"; ls -A "$tmp/small" | tr '\n' ' ')" \
        "previouspreviousLog.xml filler layout.json "
    umount "$tmp/small"
else
    not_run "full disk: cannot mount a tmpfs here"
fi

# --- qir.ini places that hold no settings -------------------------------------
for case in "missing folder:$tmp/no-such-folder:the folder does not exist" \
            "a file:$tmp/qir.ini:it is not a folder" \
            "empty folder:$tmp/empty:there is no qir.ini"; do
    IFS=: read -r what dir reason <<<"$case"
    mkdir -p "$tmp/empty"
    err=$("$cli" --dir "$dir" resolve B 2>&1 >/dev/null)
    expect "--dir $what: the note" "$err" "qirlog-cli: no qir.ini read in $dir ($reason); every setting takes its default"
done
mkdir -p "$tmp/zero" "$tmp/fifodir"
ln -s /dev/zero "$tmp/zero/qir.ini"
mkfifo "$tmp/fifodir/qir.ini"
for dir in "$tmp/zero" "$tmp/fifodir"; do
    out=$(timeout 20 "$cli" --dir "$dir" resolve B 2>"$tmp/err"); code=$?
    expect "qir.ini not a regular file ($dir): exit" "$code" 0
    expect "qir.ini not a regular file ($dir): the defaults" "$out" 'localhost/3050:VDM_DADOS\'
    expect "qir.ini not a regular file ($dir): the note" "$(cat "$tmp/err")" \
        "qirlog-cli: no qir.ini read in $dir (qir.ini is not a regular file); every setting takes its default"
done
finish
