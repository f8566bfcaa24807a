#!/usr/bin/env bash
# qirlog-cli sql, search and report run as a script would run them, against a
# log database made and filled by qirlog-cli itself on the test server.
set -u
cli=$(readlink -f "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/cli_fixture.sh" cli-search
lines() { [[ -z $1 ]] && echo 0 || printf '%s\n' "$1" | wc -l; }

"$cli" --dir "$tmp" createdb >/dev/null || { echo "FAIL createdb"; exit 1; }
"$cli" --dir "$tmp" seed 300 --from 2016-01-01 --to 2016-01-30 >/dev/null 2>&1 || { echo "FAIL seed"; exit 1; }


# sql: the statement, or the search's own refusal.
expect "sql statement" "$("$cli" --dir "$tmp" sql --data1 01022016 --hora2 1200 --usuario "d'avila")" \
    "SELECT * FROM LOG WHERE (DATA >= '02/01/2016') AND (HORA <= '12:00:59') AND (UPPER(USUARIO) = 'D''AVILA') ORDER BY ID"
out=$("$cli" --dir "$tmp" sql --data1 12 2>"$tmp/err"); code=$?
expect "sql refused exit" "$code" 2
expect "sql refused message" "$(cat "$tmp/err")" "Data inicial inválida!"
expect "sql refused prints no statement" "$out" ""

# search: the count text, the same number the server counts.
want=$(echo "SELECT COUNT(*) FROM LOG WHERE DATA BETWEEN '2016-01-05' AND '2016-01-12';" | value)
out=$("$cli" --dir "$tmp" search --data1 05/01/2016 --data2 12012016 --xml "$tmp/Log.xml" 2>"$tmp/err"); code=$?
expect "search exit" "$code" 0
expect "search count text" "$out" "-> $want registro(s) encontrado(s)"
expect "nothing on stderr when it is not a terminal" "$(cat "$tmp/err")" ""
expect "packet starts with the declaration" "$(head -c 40 "$tmp/Log.xml")" '<?xml version="1.0" standalone="yes"?>  '
expect "one ROW per entry" "$(grep -o '<ROW ' "$tmp/Log.xml" | wc -l)" "$want"
[[ $want -gt 20 ]] && echo "ok the range holds entries ($want)" || { echo "FAIL too few entries: $want"; fail=1; }

# A refused search leaves an earlier packet whole.
[[ -s $tmp/Log.xml ]] || { echo "FAIL no packet written"; exit 1; }
before=$(md5sum <"$tmp/Log.xml")
"$cli" --dir "$tmp" search --data2 31/02/2016 --xml "$tmp/Log.xml" 2>"$tmp/err"; code=$?
expect "refused search exit" "$code" 2
expect "refused search message" "$(cat "$tmp/err")" "Data final inválida!"
expect "refused search keeps the packet" "$(md5sum <"$tmp/Log.xml")" "$before"

# report: the layout as JSON with the page count, the same pages as a PDF.
out=$("$cli" --dir "$tmp" report --data1 05/01/2016 --data2 12012016 --layout "$tmp/layout.json" \
    --export pdf "$tmp/log.pdf" 2>"$tmp/err"); code=$?
expect "report exit" "$code" 0
expect "report stderr" "$(cat "$tmp/err")" ""
[[ -s $tmp/layout.json ]] || { echo "FAIL no layout written"; exit 1; }
pages=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["totalPages"])' "$tmp/layout.json")
[[ $pages -ge 2 ]] && echo "ok layout parses ($pages pages)" || { echo "FAIL layout pages: $pages"; fail=1; }
expect "report prints count and pages" "$out" "-> $want registro(s) encontrado(s)
$pages page(s)"
expect "layout pages listed" "$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["pages"]))' "$tmp/layout.json")" "$pages"
expect "one caption band per entry" "$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(sum(b["name"] == "GroupHeader1" for p in d["pages"] for b in p["bands"]))' "$tmp/layout.json")" "$want"
expect "header shows the filters as typed" "$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print([o["text"] for o in d["pages"][0]["bands"][0]["objects"] if o["name"] == "MData"][0])' "$tmp/layout.json")" "Data: 05/01/2016 à 12/01/2016"
expect "page counter filled" "$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print([o["text"] for b in d["pages"][-1]["bands"] for o in b["objects"] if o["name"] == "SysMemo1"][0])' "$tmp/layout.json")" "Página: $pages de $pages"
expect "pdf opens with the same pages" "$(pdfinfo "$tmp/log.pdf" | awk '/^Pages:/ {print $2}')" "$pages"

# On a terminal (forced here) the progress goes to stderr only and is
# cleared at the end; stdout is the same.
out2=$(QIRLOG_PROGRESS=1 "$cli" --dir "$tmp" report --data1 05/01/2016 --data2 12012016 2>"$tmp/err")
expect "stdout unchanged by the progress line" "$out2" "$out"
grep -q 'preparing the report: page' "$tmp/err" && echo "ok progress shown" || { echo "FAIL no progress"; fail=1; }
expect "progress ends cleared" "$(tail -c 1 "$tmp/err" | od -An -c | tr -d ' ')" '\r'

# Failures: one line on stderr, no file written.
err=$("$cli" --dir "$tmp" report --data1 05012016 --layout "$tmp/never.json" --export pdf "$tmp/no/such/dir.pdf" 2>&1 >/dev/null); code=$?
expect "export into a missing folder exit" "$code" 1
expect "export failure names the file" "$err" "Cannot create file \"$tmp/no/such/dir.pdf\". No such file or directory"
[[ ! -e $tmp/never.json ]] && echo "ok no layout after the failed export" || { echo "FAIL layout written"; fail=1; }
err=$("$cli" --dir "$tmp" report --data1 05012016 --export doc "$tmp/x.doc" 2>&1 >/dev/null); code=$?
expect "unknown format exit" "$code" 64
expect "unknown format one line" "$(lines "$err")" 1
err=$("$cli" --dir "$tmp" search --data1 05012016 --sort NOPE 2>&1 >/dev/null); code=$?
expect "unknown sort field exit" "$code" 1
expect "unknown sort field message" "$err" "Sorting by NOPE failed: cdsPesq: Field 'NOPE' not found"

# A script of the installation's template that fails ends the report: exit 1,
# the error list's text, no file written.
"$cli" template "$tmp/LogReport.xml" >/dev/null || { echo "FAIL template"; exit 1; }
awk -v q="'" '{ print } /name="MasterData1"/ {
    print "   <handler event=\"beforePrint\">var id = DBLog.ID;"
    print "throw new Error(" q "parou em " q " + id);</handler>" }' "$tmp/LogReport.xml" >"$tmp/scripted.xml"
mv "$tmp/scripted.xml" "$tmp/LogReport.xml"
err=$("$cli" --dir "$tmp" report --data1 05012016 --layout "$tmp/scripted.json" 2>&1 >/dev/null); code=$?
expect "script error exit" "$code" 1
expect "script error message" "$err" "The report failed: MasterData1: Error: parou em $(echo "SELECT CAST(MIN(ID) AS INTEGER) FROM LOG WHERE DATA >= '2016-01-05';" | value) (line 2)"
[[ ! -e $tmp/scripted.json ]] && echo "ok no layout after the script error" || { echo "FAIL layout written"; fail=1; }
rm "$tmp/LogReport.xml"

printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nPORTACON=3999\r\nCaminho_Base_Dados=%s/\r\n' "$base" >"$tmp/qir.ini"
err=$("$cli" --dir "$tmp" search --data1 05012016 --xml "$tmp/down.xml" 2>&1 >/dev/null); code=$?
expect "server unreachable exit" "$code" 1
expect "server unreachable one line" "$err" "Cannot connect to the log database localhost/3999:$file: Unable to complete network request to host \"localhost\". Failed to establish a connection."
[[ ! -e $tmp/down.xml ]] && echo "ok no packet without a server" || { echo "FAIL packet written"; fail=1; }
exit $fail
