#!/usr/bin/env bash
# qirlog-cli resolve, run as a user would: output, exit codes, --dir.
set -u
cli=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
printf '[QIR]\r\nServidor=srv01\r\nCaminho_Base_Dados=C:\\QIR7\\\r\n' >"$tmp/qir.ini"
expect "B" "$("$cli" --dir "$tmp" resolve B)" 'srv01/3050:C:\QIR7\VDM_DADOS\'
expect "exit ok" "$("$cli" --dir "$tmp" resolve b >/dev/null; echo $?)" 0
printf '[QIR]\r\nCaminho_Base_Dados=%s/\r\n' "$tmp" >"$tmp/qir.ini"
err=$("$cli" --dir "$tmp" resolve BKAD 2>&1 >/dev/null); code=$?
expect "BKAD error text" "$err" "Não é possível criar o diretório: $tmp/VDM_DADOS\\BCK\\"
expect "BKAD exit" "$code" 1
"$cli" --dir "$tmp" resolve >/dev/null 2>&1; expect "usage exit" $? 64
"$cli" resolve --help | grep -q 'usage: qirlog-cli' ; expect "help" $? 0
exit $fail
