#!/usr/bin/env bash
# The test server is real and has the accounts a real installation has.
set -u
fail=0
db=localhost/3050:/var/lib/qirlog/qirlog-admin.fdb
check() {
    local user=$1 password=$2 expected_role=$3
    local out
    out=$(echo 'SELECT TRIM(CURRENT_USER) || '"'"'|'"'"' || TRIM(CURRENT_ROLE) FROM RDB$DATABASE;' |
        isql-fb -q -user "$user" -password "$password" "$db" 2>&1)
    if [[ $out != *"$user|$expected_role"* ]]; then
        echo "FAIL: $user: $out"
        fail=1
    else
        echo "ok: $user as $expected_role"
    fi
}
check SYSDBA quillbark NONE
check KVTQIR trovel NONE
check KVTQIR75 '2031@kfw4$' NONE
check ZLDEBXO2 lofd 'RDB$ADMIN'
# A wrong password is refused with the client's message.
out=$(echo 'SELECT 1 FROM RDB$DATABASE;' | isql-fb -q -user SYSDBA -password wrong "$db" 2>&1)
if [[ $out != *"Your user name and password are not defined"* ]]; then
    echo "FAIL: wrong password accepted or unexpected text: $out"
    fail=1
fi
# Only loopback.
if ss -ltn | awk '{print $4}' | grep -q ':3050$' && ! ss -ltn | awk '{print $4}' | grep ':3050$' | grep -qv '^127.0.0.1:'; then
    echo "ok: listening on loopback only"
else
    echo "FAIL: not listening on 127.0.0.1:3050 only"; ss -ltn; fail=1
fi
exit $fail
