#!/usr/bin/env bash
# qirlog-cli index and the content searches of search and report through the
# index, against the real test server, as an administrator and a user run
# them: the counts with and without the index always agree.
set -u
cli=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/cli_fixture.sh" cli-index
index=$tmp/qirlog-content.idx

"$cli" --dir "$tmp" createdb >/dev/null 2>&1
"$cli" --dir "$tmp" seed 600 --from 2026-01-01 --to 2026-06-30 >/dev/null 2>&1

# Both ways of every pattern give the same count text.
same_counts() {
    local what=$1 pattern with without
    for pattern in "codigo=1" "ação" "LANÇAMENTO" "a%b_c" "xy" "zqmarca"; do
        # An index that is not what the job writes is noted on stderr.
        with=$("$cli" --dir "$tmp" search --conteudo "$pattern" 2>&1 | grep -v '^qirlog: content index not used: ')
        without=$("$cli" --dir "$tmp" search --no-index --conteudo "$pattern" 2>&1)
        expect "$what: $pattern" "$with" "$without"
    done
}

same_counts "no index yet"

out=$("$cli" --dir "$tmp" index 2>&1); code=$?
expect "index exit" "$code" 0
[[ $out == "$index: 600 entries indexed in "*"; no index yet)" ]] && echo "ok build output" || { echo "FAIL build output: $out"; fail=1; }
same_counts "fresh index"

# Entries written behind the index's back: one new, one changed text.
echo "INSERT INTO LOG (USUARIO, ACAO, LOG) VALUES ('ANA', 'MSG', 'nova zqmarca');
UPDATE LOG SET LOG = 'texto com zqmarca' WHERE ID = 7;" | sql >/dev/null
expect "search catches up" "$("$cli" --dir "$tmp" search --conteudo zqmarca 2>&1)" "-> 2 registro(s) encontrado(s)"
same_counts "after changes"
out=$("$cli" --dir "$tmp" index 2>&1)
# Searches only read the index: the job adds what they found from the server.
[[ $out == "$index: 1 new entries indexed, 1 changed ones marked for checking, in "*"; 601 entries" ]] && echo "ok the job catches up" || { echo "FAIL update output: $out"; fail=1; }

# A report goes the same way.
expect "report through the index" "$("$cli" --dir "$tmp" report --conteudo zqmarca 2>&1 | head -1)" "-> 2 registro(s) encontrado(s)"

# A leftover of an interrupted build is never used and goes with the next one.
printf 'half a file' >"$index.building"
same_counts "leftover of an interrupted build"
out=$("$cli" --dir "$tmp" index --rebuild 2>&1)
[[ $out == *"601 entries indexed in "*"; asked to rebuild)" ]] && echo "ok rebuild" || { echo "FAIL rebuild: $out"; fail=1; }
expect "leftover removed" "$(ls "$tmp" | grep -c building)" 0

# A damaged index: searches run the plain way, the next run builds afresh.
printf 'this is not an index at all, only some bytes standing in for one...' >"$index"
same_counts "damaged index"
expect "damaged index: said on stderr" \
    "$("$cli" --dir "$tmp" search --conteudo codigo=1 2>&1 >/dev/null)" \
    "qirlog: content index not used: $index: file is not a database"
out=$("$cli" --dir "$tmp" index 2>&1)
[[ $out == *"601 entries indexed in "*"; the index could not be read"* ]] && echo "ok damaged index rebuilt" || { echo "FAIL damaged: $out"; fail=1; }

# A deleted entry is dropped by the server's check.
"$cli" --dir "$tmp" index --rebuild >/dev/null 2>&1
echo "DELETE FROM LOG WHERE ID = 7;" | sql >/dev/null
same_counts "after a delete"

# The change record: installed by the administrator, used by the searches
# after the next run, refused twice, removed.
out=$("$cli" --dir "$tmp" index --track-changes 2>&1); code=$?
expect "track-changes exit" "$code" 0
expect "track-changes output" "$out" "change record installed: the next index run and the searches after it use it"
"$cli" --dir "$tmp" index >/dev/null 2>&1
echo "UPDATE LOG SET LOG = 'trocado zqregistro' WHERE ID = 9;
INSERT INTO LOG (USUARIO, ACAO, LOG) VALUES ('ANA', 'MSG', 'nova zqregistro');" | sql >/dev/null
expect "changed and new entries with the change record" "$("$cli" --dir "$tmp" search --conteudo zqregistro 2>&1)" "-> 2 registro(s) encontrado(s)"
same_counts "with the change record"
out=$("$cli" --dir "$tmp" index --track-changes 2>&1); code=$?
expect "track-changes twice exit" "$code" 1
expect "track-changes twice" "$out" "Cannot install the change record: it is installed already"
"$cli" --dir "$tmp" index --untrack-changes >/dev/null 2>&1; expect "untrack-changes exit" $? 0
echo "UPDATE LOG SET LOG = 'outra zqregistro' WHERE ID = 11;" | sql >/dev/null
expect "after removing the change record" "$("$cli" --dir "$tmp" search --conteudo zqregistro 2>&1)" "-> 3 registro(s) encontrado(s)"
"$cli" --dir "$tmp" index --rebuild --track-changes >/dev/null 2>&1; expect "rebuild with track-changes" $? 64

"$cli" --dir "$tmp" index --bogus >/dev/null 2>&1; expect "index bad option" $? 64
"$cli" --dir "$tmp" search --no-index=1 --conteudo x >/dev/null 2>&1; expect "--no-index takes no value" $? 64
exit $fail
