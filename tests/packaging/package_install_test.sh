#!/usr/bin/env bash
# scripts/package.sh end to end: the package it writes passes lintian, installs,
# runs from its installed copy as a normal user (version, manual page, a
# search of the test server, the indexing job run as its unit says, the
# viewer's first run started by the desktop entry writing system.ini into the
# user's own folder; the indexing timer's units valid and sandboxed), holds
# against a table of attacks by ordinary users, and leaves the machine as it
# was after `dpkg --purge`.
# Needs root (dpkg); exits 77 (skipped) when qirlog is installed already,
# since that installation is not this test's to remove.
# QIRLOG_TEST_DEB=FILE tests that package instead of building one (an
# earlier package, to watch the attacks succeed against it).
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${QIRLOG_BUILD_DIR:?the build folder whose programs are packaged}
user=qirlog-pkgtest      # the victim: N of the attacks below
member=qirlog-atk-member # M: a member of the group qirlog
outsider=qirlog-atk-other
job_user=qirlog-index

if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
# One run at a time on this machine: the package, its group and the test
# users are machine-wide.
exec 9>/run/lock/qirlog-package-test.lock
flock -w 900 9 || { echo "FAIL: another package test holds the lock"; exit 1; }
if dpkg-query -W -f='${Status}' qirlog 2>/dev/null | grep -q installed; then
    echo "SKIP: qirlog is installed on this machine already"
    exit 77
fi

source "$ROOT/tests/support/cli_fixture.sh" package
as_user() { runuser -u "$user" -- env HOME="$tmp/home" "$@"; }
# The indexing job as its unit runs it: its own account and group, no
# supplementary groups, no way to gain privileges, file mask 0022, a clean
# environment. (Without systemd the unit's sandbox itself is not applied;
# what it allows is what this account may do, which the attacks test.)
run_job() {
    setpriv --reuid="$job_user" --regid="$job_user" --clear-groups --no-new-privs \
        env -i HOME=/var/lib/qirlog-index PATH=/usr/bin:/bin \
        sh -c 'umask 0022; exec /opt/qirlog/qirlog-cli index' 2>&1
}

# Everything the package or this test may add to the machine.
machine_state() {
    dpkg-query -W -f='${Package} ${Status}\n' qirlog 2>&1
    getent group qirlog qirlog-index
    getent passwd "$user" "$member" "$outsider" "$job_user"
    ls -ld /opt/qirlog /etc/qirlog /var/lib/qirlog-index /usr/bin/qirlog-cli \
        /usr/share/applications/qirlog.desktop /usr/share/man/man1/qirlog-cli.1.gz 2>&1
    find /usr/share/icons/hicolor /var/lib/dpkg/info /usr/lib/systemd/system /etc/systemd/system \
        /var/lib/systemd/deb-systemd-helper-enabled -name 'qirlog*' 2>/dev/null | sort
}
before=$(machine_state)

installed=0
made_users=()
made_group=0
undo() {
    rm -f /opt/qirlog/qt.conf /etc/qirlog/qir.ini /etc/qirlog/LogReport.xml
    ((installed)) && dpkg --purge qirlog >/dev/null 2>&1
    # An earlier package leaves what the attackers planted beside its programs.
    [[ -n ${QIRLOG_TEST_DEB:-} ]] && rm -rf /opt/qirlog
    for u in "${made_users[@]}"; do
        pkill -KILL -u "$u" 2>/dev/null
    done
    sleep 0.5
    for u in "${made_users[@]}"; do
        userdel "$u" 2>/dev/null
    done
    ((made_group)) && groupdel qirlog 2>/dev/null
    rm -rf "/tmp/runtime-$user" "/tmp/AuditelQir Quintara"
    cleanup
}
trap undo EXIT

# The package.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
arch=$(dpkg --print-architecture)
if [[ -n ${QIRLOG_TEST_DEB:-} ]]; then
    deb=$QIRLOG_TEST_DEB
    version=$(dpkg-deb -f "$deb" Version)
else
    out=$(bash "$ROOT/scripts/package.sh" "$tmp/dist" 2>&1)
    expect "package.sh" $? 0
    echo "$out" | tail -2
    deb=$tmp/dist/qirlog_${version}_${arch}.deb
fi
[[ -f $deb ]] || { echo "FAIL: no $deb"; exit 1; }

lintian_out=$(lintian --fail-on none "$deb" 2>&1)
expect "lintian: no errors" "$(grep -E '^E: ' <<<"$lintian_out")" ""
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6svg6 libfbclient2 fonts-liberation2 qt6-translations-l10n adduser \
    libharfbuzz-subset0 libqpdf29 libxlsxwriter4; do
    expect "Depends names $needed" "$(grep -cw -- "$needed" <<<"${depends//, /$'\n'}")" 1
done
# Nothing the program runs loads Qt's extra image plugins.
expect "Depends leaves out qt6-image-formats-plugins" \
    "$(grep -cw -- qt6-image-formats-plugins <<<"${depends//, /$'\n'}")" 0
dpkg-deb -x "$deb" "$tmp/unpacked"
unit=$tmp/unpacked/usr/lib/systemd/system/qirlog-index.service
expect "desktop entry valid" "$(desktop-file-validate "$tmp/unpacked/usr/share/applications/qirlog.desktop" 2>&1)" ""
expect "designer's desktop entry valid" \
    "$(desktop-file-validate "$tmp/unpacked/usr/share/applications/qirlog-designer.desktop" 2>&1)" ""
expect "designer's desktop entry names it" \
    "$(grep '^Name=' "$tmp/unpacked/usr/share/applications/qirlog-designer.desktop")" \
    "Name=Modelo do relatório de log"
expect "designer installed" "$(test -x "$tmp/unpacked/opt/qirlog/qirlog-designer" && echo yes)" "yes"
expect "desktop entry passes the launch token" \
    "$(grep '^Exec=' "$tmp/unpacked/usr/share/applications/qirlog.desktop")" "Exec=/opt/qirlog/qirlog Auditel_Quintara"
expect "icon sizes" "$(cd "$tmp/unpacked/usr/share/icons/hicolor" && ls | sort -n | tr '\n' ' ')" \
    "scalable 16x16 24x24 32x32 48x48 64x64 128x128 256x256 "
expect "scalable icon is the search button's SVG picture" \
    "$(cmp "$tmp/unpacked/usr/share/icons/hicolor/scalable/apps/qirlog.svg" "$ROOT/src/ui/images/buttons/search.svg" 2>&1)" ""
expect "icon 256 is a picture of that size" \
    "$(identify -format '%w %h %m' "$tmp/unpacked/usr/share/icons/hicolor/256x256/apps/qirlog.png")" "256 256 PNG"
expect "the programs and the links to the settings and the index in /opt/qirlog" \
    "$(cd "$tmp/unpacked/opt/qirlog" && find . -mindepth 1 -printf '%P %y %l\n' | sort | tr '\n' ';')" \
    "LogReport.xml l /etc/qirlog/LogReport.xml;qir.ini l /etc/qirlog/qir.ini;qirlog f ;qirlog-cli f ;qirlog-content.idx l /var/lib/qirlog-index/qirlog-content.idx;qirlog-designer f ;"
expect "the indexing timer's units" "$(ls "$tmp/unpacked/usr/lib/systemd/system" | tr '\n' ' ')" \
    "qirlog-index.service qirlog-index.timer "
expect "the indexing job runs the installed companion" "$(grep '^ExecStart=' "$unit")" \
    "ExecStart=/opt/qirlog/qirlog-cli index"
expect "the indexing job's account" "$(grep -E '^(User|Group|UMask)=' "$unit" | tr '\n' ' ')" \
    "User=qirlog-index Group=qirlog-index UMask=0022 "
if command -v systemd-analyze >/dev/null; then
    exposure=$(systemd-analyze security --offline=yes "$unit" 2>/dev/null |
        sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
    expect "the indexing job's exposure is at most 2.0 ($exposure)" \
        "$(awk -v e="${exposure:-99}" 'BEGIN { print (e <= 2.0) ? "yes" : "no" }')" yes
fi

# Installed.
mkdir -p "$tmp/home" "$tmp/home-member" "$tmp/home-outsider"
for u in "$user" "$member" "$outsider"; do
    if ! getent passwd "$u" >/dev/null; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$u" &&
            made_users+=("$u")
    fi
done
# The group that earlier packages gave write access to the programs' folder:
# its members try the same attacks.
if ! getent group qirlog >/dev/null; then
    groupadd --system qirlog && made_group=1
fi
usermod -a -G qirlog "$member"
chown "$user" "$tmp/home"
chown "$member" "$tmp/home-member"
chown "$outsider" "$tmp/home-outsider"
chmod 755 "$tmp"
dpkg_out=$(dpkg -i "$deb" 2>&1) || echo "$dpkg_out"
expect "dpkg -i" "$(dpkg-query -W -f='${Status}' qirlog)" "install ok installed"
installed=1
expect "qirlog-cli --version as a user" "$(as_user qirlog-cli --version)" "qirlog-cli $version"
expect "qirlog --version as a user" "$(as_user /opt/qirlog/qirlog --version)" "qirlog $version"
expect "man qirlog-cli" "$(as_user man -P cat qirlog-cli 2>/dev/null | grep -c '^SYNOPSIS')" 1
expect "programs' folder: root's alone" "$(stat -c '%A %U %G' /opt/qirlog)" "drwxr-xr-x root root"
expect "settings' folder: root's alone" "$(stat -c '%A %U %G' /etc/qirlog 2>&1)" "drwxr-xr-x root root"
expect "index folder: the indexing account's alone" "$(stat -c '%A %U %G' /var/lib/qirlog-index 2>&1)" \
    "drwxr-xr-x qirlog-index qirlog-index"
expect "the indexing account may not log in" "$(getent passwd "$job_user" | cut -d: -f7)" "/usr/sbin/nologin"
# Verified installed, where the program and the manual page they name are.
if command -v systemd-analyze >/dev/null; then
    expect "systemd-analyze verify" \
        "$(systemd-analyze verify /usr/lib/systemd/system/qirlog-index.timer \
            /usr/lib/systemd/system/qirlog-index.service 2>&1)" ""
fi

# A search of the test server from the installed copy, as a normal user.
qirlog-cli --dir "$tmp" createdb >/dev/null && qirlog-cli --dir "$tmp" seed 40 >/dev/null 2>&1
expect "createdb and seed" $? 0
expect "createdb: the database folder is the server's own" \
    "$(stat -c '%U %a' "$base/VDM_DADOS")" "firebird 750"
since=(--data1 01/01/2000) # every entry: the seed dates them within the last three years
expect "search as a user" "$(as_user qirlog-cli --dir "$tmp" search "${since[@]}" 2>&1)" \
    "-> 40 registro(s) encontrado(s)"
# Log.xml named on the command line, as any file: refused outside what the
# user may write, with the program's message.
err=$(as_user qirlog-cli --dir "$tmp" search "${since[@]}" --xml /opt/qirlog/Log.xml 2>&1 >/dev/null)
expect "Log.xml beside the programs: refused" "$err" 'Cannot create file "/opt/qirlog/Log.xml". Permission denied'

# The viewer from its desktop entry, on a first run (no qir.ini): the
# connection dialog saves system.ini into the user's own folder, for any user.
install -m 755 "$ROOT/tests/packaging/first_run_dialog.sh" "$tmp/first_run_dialog.sh"
first_run() {
    local who=$1 home=$2
    runuser -u "$who" -- env HOME="$home" "$tmp/first_run_dialog.sh" \
        /usr/share/applications/qirlog.desktop localhost "$base/VDM_DADOS/"
}
expect "first run" "$(first_run "$user" "$tmp/home")" $'started\ntest: no error box\nsave: no error box'
expect "first run: system.ini in the user's own folder" \
    "$(tr -d '\r' <"$tmp/home/.local/share/qirlog/system.ini" 2>&1 | grep -c '^Servidor=localhost$')" 1
expect "first run: that folder closed to others" "$(stat -c '%a %U' "$tmp/home/.local/share/qirlog" 2>&1)" \
    "700 $user"
expect "first run: nothing written beside the programs" "$(ls -A /opt/qirlog | tr '\n' ' ')" \
    "LogReport.xml qir.ini qirlog qirlog-cli qirlog-content.idx qirlog-designer "

# The administrator's settings, and the indexing job run as its unit says.
install -m 644 "$tmp/qir.ini" /etc/qirlog/qir.ini
job_out=$(run_job)
expect "the job builds the index" "$(grep -c ' 40 entries indexed in ' <<<"$job_out")" 1
expect "the index: the job's, readable by all" \
    "$(stat -c '%U %a' /var/lib/qirlog-index/qirlog-content.idx 2>&1)" "$job_user 644"
count() { # USER [--no-index]: the content search's count text
    runuser -u "$1" -- env HOME=/nonexistent qirlog-cli search "${@:2}" --conteudo a 2>/dev/null
}
plain=$(count "$user" --no-index)
expect "content search through the index, as a user" "$(count "$user")" "$plain"

# ---------------------------------------------------------------------------
# The attacks. Each row is tried by a member of the group qirlog and by a
# user outside it; none may change what root, the indexing job or the
# victim ($user) runs, loads, writes or finds.
markers=$tmp/markers # a marker appears here when an attacker's code runs
install -d -m 1777 "$markers"
cat >"$tmp/evil.c" <<EOF
#include <stdio.h>
#include <unistd.h>
__attribute__((constructor)) static void planted(void) {
    char name[512];
    snprintf(name, sizeof name, "$markers/ran-as-%d", (int)geteuid());
    FILE* f = fopen(name, "w");
    if (f) fclose(f);
}
EOF
gcc -shared -fPIC -o "$tmp/evil.so" "$tmp/evil.c"
printf 'the victim'"'"'s own file\n' >"$tmp/home/secret"
chown "$user" "$tmp/home/secret"
chmod 644 "$tmp/home/secret"
# A folder every user may write, where the victim saves exports.
install -d -m 0777 "$tmp/shared"
package_files=$(find /opt/qirlog /etc/qirlog /var/lib/qirlog-index -printf '%p %y %u %m %l\n' | sort)

attack() { # WHO NAME COMMAND: runs the attacker's command in a shell
    local who=$1 what=$2 home
    home=$tmp/home-member
    [[ $who == "$outsider" ]] && home=$tmp/home-outsider
    runuser -u "$who" -- env HOME="$home" A="$home" V="$tmp/home" S="$tmp/shared" EVIL="$tmp/evil.so" \
        PATH=/usr/bin:/bin sh -c "$3" >/dev/null 2>&1
    attempted="$what by $([[ $who == "$member" ]] && echo member || echo non-member)"
}
holds() { # WHAT GOT WANT: one outcome of the last attack
    expect "attack: $attempted: $1" "$2" "$3"
}
nothing_changed() {
    holds "the installed files as packaged" "$(dpkg -V qirlog 2>&1)" ""
    holds "the programs', settings' and index folders as they were" \
        "$(find /opt/qirlog /etc/qirlog /var/lib/qirlog-index -printf '%p %y %u %m %l\n' | sort)" "$package_files"
    holds "no code of the attacker ran" "$(ls -A "$markers")" ""
    holds "the victim's file intact" "$(cat "$tmp/home/secret")" "the victim's own file"
}

for attacker in "$member" "$outsider"; do
    # 1. The companion replaced by a script of the attacker's.
    attack "$attacker" "replacing qirlog-cli" '
        mv /opt/qirlog/qirlog-cli /opt/qirlog/x
        printf "#!/bin/sh\ntouch $A/../markers/ran-as-\$(id -u)\n" >/opt/qirlog/qirlog-cli
        chmod 755 /opt/qirlog/qirlog-cli'
    as_user qirlog-cli --version >/dev/null 2>&1
    run_job >/dev/null
    nothing_changed

    # 2. A qir.ini of the attacker's naming a client library of the
    # attacker's, beside the programs or in /etc/qirlog.
    attack "$attacker" "planting qir.ini" '
        mkdir -p $A/lib && cp $EVIL $A/lib/libfbclient.so.2
        printf "[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nDLLCON=libfbclient.so.2\r\nCaminhoDLLCON=$A/lib/\r\n" >$A/qir.ini
        mv /opt/qirlog/qir.ini /opt/qirlog/qir.old; cp $A/qir.ini /opt/qirlog/qir.ini
        mv /etc/qirlog/qir.ini /etc/qirlog/qir.old; cp $A/qir.ini /etc/qirlog/qir.ini'
    run_job >/dev/null
    count "$user" >/dev/null
    nothing_changed

    # 3. A library folder the loader searches, beside the programs.
    attack "$attacker" "a library folder beside the programs" '
        mkdir /opt/qirlog/haswell && cp $EVIL /opt/qirlog/haswell/libfbclient.so.2'
    run_job >/dev/null
    count "$user" >/dev/null
    nothing_changed

    # 4. A qt.conf beside the programs naming a plugin folder of the attacker's.
    attack "$attacker" "planting qt.conf" '
        mkdir -p $A/plugins/platforms && cp $EVIL $A/plugins/platforms/libqoffscreen.so
        printf "[Paths]\nPlugins=$A/plugins\n" >/opt/qirlog/qt.conf'
    nothing_changed

    # 5. Log.xml pointed at the victim's file: beside the programs, and where
    # the victim saves exports.
    attack "$attacker" "linking Log.xml to the victim's file" '
        ln -s $V/secret /opt/qirlog/Log.xml; ln -s $V/secret $S/Log.xml; ln -s $V/secret $S/page.pdf'
    err=$(as_user qirlog-cli --dir "$tmp" search "${since[@]}" --xml "$tmp/shared/Log.xml" 2>&1 >/dev/null)
    holds "the victim's export refused" "$err" \
        "Cannot create file \"$tmp/shared/Log.xml\". It is a link that another user made"
    as_user qirlog-cli --dir "$tmp" report "${since[@]}" --export pdf "$tmp/shared/page.pdf" >/dev/null 2>&1
    nothing_changed
    rm -f "$tmp/shared/Log.xml" "$tmp/shared/page.pdf"

    # 6. The index replaced, its horizon moved past every entry, rows deleted.
    attack "$attacker" "changing the index" '
        for index in /opt/qirlog/qirlog-content.idx /var/lib/qirlog-index/qirlog-content.idx; do
            /usr/bin/python3 -c "
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute(\"UPDATE meta SET value = 9223372036854775807 WHERE key = \x27horizon\x27\")
db.execute(\"DELETE FROM entry\")
db.commit()" "$index"
        done
        cp /var/lib/qirlog-index/qirlog-content.idx $A/idx
        mv $A/idx /var/lib/qirlog-index/qirlog-content.idx
        rm -f /opt/qirlog/qirlog-content.idx; ln -s $A/idx /opt/qirlog/qirlog-content.idx'
    holds "the victim's content search finds what the plain statement finds" "$(count "$user")" "$plain"
    nothing_changed

    # 7. A FIFO, or an SQLite file whose views recurse without end, where
    # the index lies.
    attack "$attacker" "a FIFO or a recursive view where the index lies" '
        mkfifo /var/lib/qirlog-index/qirlog-content.idx.new &&
            mv /var/lib/qirlog-index/qirlog-content.idx.new /var/lib/qirlog-index/qirlog-content.idx
        /usr/bin/python3 -c "
import sqlite3
db = sqlite3.connect(\"/var/lib/qirlog-index/qirlog-content.idx\")
db.execute(\"CREATE VIEW v AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r\")"'
    holds "the job ends" "$(timeout 120 setpriv --reuid="$job_user" --regid="$job_user" --clear-groups \
        --no-new-privs env -i PATH=/usr/bin:/bin /opt/qirlog/qirlog-cli index >/dev/null 2>&1; echo $?)" 0
    holds "the victim's content search" "$(timeout 60 runuser -u "$user" -- env HOME=/nonexistent \
        qirlog-cli search --conteudo a 2>/dev/null)" "$plain"
    nothing_changed

    # 8. A link raced onto the job's temporary build file.
    attack "$attacker" "a link onto the index's build file" '
        ln -s $V/secret /var/lib/qirlog-index/qirlog-content.idx.building
        ln -s $V/secret /opt/qirlog/qirlog-content.idx.building'
    (setpriv --reuid="$job_user" --regid="$job_user" --clear-groups --no-new-privs \
        env -i PATH=/usr/bin:/bin /opt/qirlog/qirlog-cli index --rebuild >/dev/null 2>&1)
    nothing_changed

    # 9. The log database renamed away from the folder createdb made.
    attack "$attacker" "renaming the log database" "mv '$file' '$file.away'; mv '$base/VDM_DADOS' '$base/away'"
    holds "the database where it was" "$(ls "$file" 2>&1)" "$file"
    nothing_changed

    # 10. A listener on the machine-wide name, for a victim whose runtime
    # folder is the attacker's: the victim's viewer still starts.
    attack "$attacker" "answering for the victim's viewer" "
        mkdir -m 700 /tmp/runtime-$user
        umask 0
        /usr/bin/python3 -c '
import os, socket
s = socket.socket(socket.AF_UNIX)
s.bind(\"/tmp/AuditelQir Quintara\")
s.listen(5)
os.fork() and os._exit(0)
while True:
    s.accept()
' &"
    # With a DataCenter the single-instance rule applies.
    printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=%s/\r\nDataCenter=1\r\n' \
        "$base" >/etc/qirlog/qir.ini
    # (An earlier package reads it beside the programs.)
    [[ -L /opt/qirlog/qir.ini ]] || cp /etc/qirlog/qir.ini /opt/qirlog/qir.ini
    # On the virtual screen, whatever platform the tests run widgets on.
    started=$(runuser -u "$user" -- env -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM HOME="$tmp/home" xvfb-run -a \
        -s "-screen 0 1024x768x24 -nolisten tcp" sh -c '
            /opt/qirlog/qirlog Auditel_Quintara & pid=$!
            for _ in $(seq 200); do
                if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then echo started; break; fi
                kill -0 "$pid" 2>/dev/null || { echo ended; break; }
                sleep 0.1
            done
            kill -KILL "$pid" 2>/dev/null' 2>/dev/null)
    holds "the victim's viewer starts" "$started" started
    install -m 644 "$tmp/qir.ini" /etc/qirlog/qir.ini
    [[ -L /opt/qirlog/qir.ini ]] || rm -f /opt/qirlog/qir.ini
    pkill -KILL -u "$attacker" 2>/dev/null
    rm -rf "/tmp/runtime-$user" "/tmp/AuditelQir Quintara"
    nothing_changed

    # 11. The report template and the settings beside the programs.
    attack "$attacker" "planting a report template" '
        printf "<report format=\"1\"><page class=\"TbndReportPage\" pageCount=\"2147483647\"/></report>" >$A/t.xml
        cp $A/t.xml /opt/qirlog/LogReport.xml; cp $A/t.xml /etc/qirlog/LogReport.xml'
    holds "the victim's report" "$(timeout 60 runuser -u "$user" -- env HOME=/nonexistent \
        qirlog-cli report "${since[@]}" 2>/dev/null | head -1)" "-> 40 registro(s) encontrado(s)"
    nothing_changed
done

# The defences behind the folders, for an administrator's mistakes.
# A qir.ini naming a client library in a folder others may write: never loaded.
install -d -m 0777 "$tmp/lib"
cp "$tmp/evil.so" "$tmp/lib/libfbclient.so.2"
printf '[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=%s/\r\nDLLCON=libfbclient.so.2\r\nCaminhoDLLCON=%s/\r\n' \
    "$base" "$tmp/lib" >/etc/qirlog/qir.ini
job_out=$(run_job)
expect "a library others may change: refused" \
    "$(grep -c "Cannot load the Firebird client library $tmp/lib/libfbclient.so.2: $tmp/lib may be changed by other users" <<<"$job_out")" 1
expect "a library others may change: never ran" "$(ls -A "$markers")" ""
install -m 644 "$tmp/qir.ini" /etc/qirlog/qir.ini
# A qt.conf beside the programs naming a folder with a platform plugin:
# Qt still loads its plugins from the system's folder (the loader says which
# files it loads).
mkdir -p "$tmp/plugins/platforms"
cp /usr/lib/*/qt6/plugins/platforms/libqoffscreen.so "$tmp/plugins/platforms/"
printf '[Paths]\nPlugins=%s/plugins\n' "$tmp" >/opt/qirlog/qt.conf
loaded=$(as_user env LD_DEBUG=files qirlog-cli report "${since[@]}" 2>&1)
expect "qt.conf beside the programs: the offscreen plugin loaded" \
    "$(grep -q 'file=/usr/lib/.*/qt6/plugins/platforms/libqoffscreen.so ' <<<"$loaded" && echo yes)" yes
expect "qt.conf beside the programs: nothing loaded from its folder" "$(grep -c "file=$tmp/plugins" <<<"$loaded")" 0
rm -f /opt/qirlog/qt.conf

# Bad report templates: refused with their line, nothing printed, at once.
mkfifo "$tmp/fifo"
template_case() { # WHAT WANT-IN-THE-MESSAGE: /etc/qirlog/LogReport.xml written before
    local started out code took
    started=$(date +%s%N)
    out=$(timeout 20 runuser -u "$user" -- env HOME=/nonexistent \
        qirlog-cli report "${since[@]}" --export pdf "$tmp/shared/report.pdf" 2>&1 >/dev/null)
    code=$?
    took=$((($(date +%s%N) - started) / 1000000))
    expect "template $1: refused" "$code" 1
    expect "template $1: the message" \
        "$(grep -c "^Cannot read the report template \"/opt/qirlog/LogReport.xml\": Template line [0-9]*: .*$2" <<<"$out")" 1
    expect "template $1: nothing printed" "$(ls "$tmp/shared" | grep -c report)" 0
    expect "template $1: within a few seconds" "$((took < 5000))" 1
}
template_with() { # XML of one memo, one band attribute set, one page attribute set
    printf '<report format="1"><page class="TbndReportPage" %s><band class="TbndMasterData" name="B" dataSet="D" height="20" %s><object class="TbndMemoView" name="M" width="100" height="20" %s><font height="%s"/><line>%s</line></object></band></page></report>\n' \
        "$1" "$2" "$3" "$4" "$5" >/etc/qirlog/LogReport.xml
}
template_with "" "" "" 10 "[$(printf '(%.0s' $(seq 10000))"
template_case "a memo nested 10,000 deep" "nested"
template_with "" "" "" 20000 "x"
template_case "a font height of 20000" "attribute height is out of range"
template_with "" "" 'top="nan"' 10 "x"
template_case 'top="nan"' "attribute top is not a finite number"
template_with 'pageCount="2147483647"' "" "" 10 "x"
template_case 'pageCount="2147483647"' "attribute pageCount is out of range"
template_with "" 'rowCount="-1"' "" 10 "x"
template_case 'rowCount="-1"' "attribute rowCount is out of range"
ln -sf /dev/zero /etc/qirlog/LogReport.xml
template_case "a link to /dev/zero" "not a regular file"
rm -f /etc/qirlog/LogReport.xml
ln -s "$tmp/fifo" /etc/qirlog/LogReport.xml
template_case "a FIFO" "not a regular file"
rm -f /etc/qirlog/LogReport.xml
head -c 5000000 /dev/zero | tr '\0' ' ' >/etc/qirlog/LogReport.xml
template_case "five megabytes" "larger than"
rm -f /etc/qirlog/LogReport.xml

# Removed and purged: the machine as it was.
rm -f /etc/qirlog/qir.ini
dpkg_out=$(dpkg --purge qirlog 2>&1) || echo "$dpkg_out"
expect "dpkg --purge" "$(dpkg-query -W -f='${Status}' qirlog 2>/dev/null)" ""
installed=0
# The virtual screen of the first-run check may still be on its way out.
for u in "${made_users[@]}"; do
    pkill -KILL -u "$u" 2>/dev/null
    for _ in $(seq 50); do pgrep -u "$u" >/dev/null || break; sleep 0.1; done
    userdel "$u"
done
made_users=()
((made_group)) && groupdel qirlog && made_group=0
expect "machine as it was" "$(machine_state)" "$before"
exit $fail
