#!/usr/bin/env bash
# qirlog-cli createdb and seed against the real test server, as a user runs them.
set -u
cli=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/cli_fixture.sh" cli

out=$("$cli" --dir "$tmp" createdb 2>&1); code=$?
expect "createdb exit" "$code" 0
expect "createdb says where and as whom" "$out" "localhost/3050:$file: created as SYSDBA"
# The folder is the server's own: nobody else renames or replaces the file.
expect "database folder: the server's alone" "$(stat -c '%U %G %a' "$(dirname "$file")")" "firebird firebird 750"
expect "page size" "$(echo 'SELECT MON$PAGE_SIZE FROM MON$DATABASE;' | value)" 8192
expect "dialect" "$(echo 'SELECT MON$SQL_DIALECT FROM MON$DATABASE;' | value)" 3

before=$(stat -c '%s %Y' "$file")
err=$("$cli" --dir "$tmp" createdb 2>&1 >/dev/null); code=$?
expect "second createdb refused" "$code" 1
expect "refusal text" "$err" "The log database already exists and was left untouched: localhost/3050:$file"
expect "existing file untouched" "$(stat -c '%s %Y' "$file")" "$before"

out=$("$cli" --dir "$tmp" seed 3000 --from 2020-01-01 --to 2020-12-31 2>/dev/null); code=$?
expect "seed exit" "$code" 0
[[ $out == "3000 entries added to"*"; numbered by TBI_LOG, dated by the seeder" ]] || { echo "FAIL seed output: $out"; fail=1; }
expect "seeded rows numbered 1..N" "$(echo 'SELECT COUNT(DISTINCT ID) || '"'"' '"'"' || MIN(ID) || '"'"' '"'"' || MAX(ID) FROM LOG;' | value)" "3000 1.000000000000000 3000.000000000000"
expect "date spread" "$(echo 'SELECT MIN(DATA) || '"'"' '"'"' || MAX(DATA) FROM LOG;' | value)" "2020-01-01 2020-12-31"
expect "dates follow numbers" "$(echo 'SELECT COUNT(*) FROM LOG A JOIN LOG B ON B.ID = A.ID + 1 WHERE B.DATA < A.DATA;' | value)" 0
expect "numbering trigger on throughout" "$(echo "SELECT RDB\$TRIGGER_INACTIVE FROM RDB\$TRIGGERS WHERE RDB\$TRIGGER_NAME = 'TBI_LOG';" | value)" 0
expect "all nine actions" "$(echo 'SELECT COUNT(DISTINCT ACAO) FROM LOG;' | value)" 9
users=$(echo 'SELECT COUNT(*) FROM USERS;' | value)
[[ $users -ge 20 && $users -le 40 ]] && echo "ok users from logins ($users)" || { echo "FAIL users: $users"; fail=1; }
expect "a hundred tables" "$(echo 'SELECT COUNT(*) FROM TABLES;' | value)" 100
expect "31-character table names" "$(echo 'SELECT COUNT(*) FROM TABLES WHERE CHAR_LENGTH(TABELA) = 31;' | value)" 3
expect "long texts with line breaks" "$(echo "SELECT IIF(MAX(CHAR_LENGTH(LOG)) > 32767 AND COUNT(*) > 0, 'yes', 'no') FROM LOG WHERE LOG CONTAINING ASCII_CHAR(13) || ASCII_CHAR(10);" | value)" yes
expect "apostrophe user" "$(echo "SELECT COUNT(*) FROM USERS WHERE USUARIO = 'JOANA D''ARC';" | value)" 1

out=$("$cli" --dir "$tmp" seed 5 --today 2>/dev/null); code=$?
expect "seed --today exit" "$code" 0
expect "--today stamped by the trigger" "$(echo 'SELECT COUNT(*) || '"'"' '"'"' || MIN(ID) FROM LOG WHERE DATA = CURRENT_DATE;' | value)" "5 3001.000000000000"

"$cli" --dir "$tmp" seed abc >/dev/null 2>&1; expect "seed bad N" $? 64
"$cli" --dir "$tmp" seed 5 --from 2020-13-01 >/dev/null 2>&1; expect "seed bad date" $? 64
"$cli" --dir "$tmp" createdb extra >/dev/null 2>&1; expect "createdb extra argument" $? 64

printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nPORTACON=3999\r\nCaminho_Base_Dados=%s/other/\r\n' "$base" >"$tmp/qir.ini"
err=$("$cli" --dir "$tmp" createdb 2>&1 >/dev/null); code=$?
expect "no server exit" "$code" 1
expect "no server text" "$err" 'Unable to complete network request to host "localhost". Failed to establish a connection.'
exit $fail
