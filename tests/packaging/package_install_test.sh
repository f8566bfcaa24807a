#!/usr/bin/env bash
# scripts/package.sh end to end: the package it writes passes lintian, installs,
# runs from its installed copy as a normal user (version, manual page, a
# search of the test server; Log.xml and, from the viewer's first run started
# by the desktop entry, system.ini written beside the programs only by members
# of the group qirlog; the indexing timer's units valid) and leaves the
# machine as it was after `dpkg -r`.
# Needs root (dpkg); exits 77 (skipped) when qirlog is installed already,
# since that installation is not this test's to remove.
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${QIRLOG_BUILD_DIR:?the build folder whose programs are packaged}
user=qirlog-pkgtest

if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
# One run at a time on this machine: the package, its group and the test
# user are machine-wide.
exec 9>/run/lock/qirlog-package-test.lock
flock -w 900 9 || { echo "FAIL: another package test holds the lock"; exit 1; }
if dpkg-query -W -f='${Status}' qirlog 2>/dev/null | grep -q installed; then
    echo "SKIP: qirlog is installed on this machine already"
    exit 77
fi

source "$ROOT/tests/support/cli_fixture.sh" package
as_user() { runuser -u "$user" -- env HOME="$tmp/home" "$@"; }

# Everything the package or this test may add to the machine.
machine_state() {
    dpkg-query -W -f='${Package} ${Status}\n' qirlog 2>&1
    getent group qirlog
    getent passwd "$user"
    ls -ld /opt/qirlog /usr/bin/qirlog-cli /usr/share/applications/qirlog.desktop \
        /usr/share/man/man1/qirlog-cli.1.gz 2>&1
    find /usr/share/icons/hicolor /var/lib/dpkg/info /usr/lib/systemd/system /etc/systemd/system \
        /var/lib/systemd/deb-systemd-helper-enabled -name 'qirlog*' 2>/dev/null | sort
}
before=$(machine_state)

installed=0
made_user=0
undo() {
    rm -f /opt/qirlog/Log.xml /opt/qirlog/system.ini
    ((installed)) && dpkg -r qirlog >/dev/null 2>&1
    if ((made_user)); then
        pkill -KILL -u "$user" 2>/dev/null
        sleep 0.5
        userdel "$user" 2>/dev/null
    fi
    cleanup
}
trap undo EXIT

# The package.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
arch=$(dpkg --print-architecture)
out=$(bash "$ROOT/scripts/package.sh" "$tmp/dist" 2>&1)
expect "package.sh" $? 0
echo "$out" | tail -2
deb=$tmp/dist/qirlog_${version}_${arch}.deb
[[ -f $deb ]] || { echo "FAIL: no $deb"; exit 1; }

lintian_out=$(lintian --fail-on none "$deb" 2>&1)
expect "lintian: no errors" "$(grep -E '^E: ' <<<"$lintian_out")" ""
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6svg6 libfbclient2 fonts-liberation2 adduser \
    libharfbuzz-subset0 libqpdf29 libxlsxwriter4; do
    expect "Depends names $needed" "$(grep -cw -- "$needed" <<<"${depends//, /$'\n'}")" 1
done
# Nothing the program runs loads Qt's extra image plugins.
expect "Depends leaves out qt6-image-formats-plugins" \
    "$(grep -cw -- qt6-image-formats-plugins <<<"${depends//, /$'\n'}")" 0
dpkg-deb -x "$deb" "$tmp/unpacked"
expect "desktop entry valid" "$(desktop-file-validate "$tmp/unpacked/usr/share/applications/qirlog.desktop" 2>&1)" ""
expect "desktop entry passes the launch token" \
    "$(grep '^Exec=' "$tmp/unpacked/usr/share/applications/qirlog.desktop")" "Exec=/opt/qirlog/qirlog Auditel_Quintara"
expect "icon sizes" "$(cd "$tmp/unpacked/usr/share/icons/hicolor" && ls | sort -n | tr '\n' ' ')" \
    "scalable 16x16 24x24 32x32 48x48 64x64 128x128 256x256 "
expect "scalable icon is the search button's SVG picture" \
    "$(cmp "$tmp/unpacked/usr/share/icons/hicolor/scalable/apps/qirlog.svg" "$ROOT/src/ui/images/buttons/search.svg" 2>&1)" ""
expect "icon 256 is a picture of that size" \
    "$(identify -format '%w %h %m' "$tmp/unpacked/usr/share/icons/hicolor/256x256/apps/qirlog.png")" "256 256 PNG"
expect "only the programs in /opt/qirlog" "$(ls "$tmp/unpacked/opt/qirlog" | tr '\n' ' ')" "qirlog qirlog-cli "
expect "the indexing timer's units" "$(ls "$tmp/unpacked/usr/lib/systemd/system" | tr '\n' ' ')" \
    "qirlog-index.service qirlog-index.timer "
expect "the indexing job runs the installed companion" \
    "$(grep '^ExecStart=' "$tmp/unpacked/usr/lib/systemd/system/qirlog-index.service")" \
    "ExecStart=/opt/qirlog/qirlog-cli index"

# Installed.
mkdir -p "$tmp/home"
if ! getent passwd "$user" >/dev/null; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" &&
        made_user=1
fi
chown "$user" "$tmp/home"
chmod 755 "$tmp"
dpkg_out=$(dpkg -i "$deb" 2>&1) || echo "$dpkg_out"
expect "dpkg -i" "$(dpkg-query -W -f='${Status}' qirlog)" "install ok installed"
installed=1
expect "qirlog-cli --version as a user" "$(as_user qirlog-cli --version)" "qirlog-cli $version"
expect "qirlog --version as a user" "$(as_user /opt/qirlog/qirlog --version)" "qirlog $version"
expect "man qirlog-cli" "$(as_user man -P cat qirlog-cli 2>/dev/null | grep -c '^SYNOPSIS')" 1
expect "folder: group qirlog may write, new files keep the group" \
    "$(stat -c '%A %U %G' /opt/qirlog)" "drwxrwsr-x root qirlog"
# Verified installed, where the program and the manual page they name are.
if command -v systemd-analyze >/dev/null; then
    expect "systemd-analyze verify" \
        "$(systemd-analyze verify /usr/lib/systemd/system/qirlog-index.timer \
            /usr/lib/systemd/system/qirlog-index.service 2>&1)" ""
fi

# A search of the test server from the installed copy, as a normal user.
qirlog-cli --dir "$tmp" createdb >/dev/null && qirlog-cli --dir "$tmp" seed 40 >/dev/null 2>&1
expect "createdb and seed" $? 0
since=(--data1 01/01/2000) # every entry: the seed dates them within the last three years
expect "search as a user" "$(as_user qirlog-cli --dir "$tmp" search "${since[@]}" 2>&1)" \
    "-> 40 registro(s) encontrado(s)"

# Log.xml beside the executable: refused outside the group with the
# program's message, written by a member of the group.
err=$(as_user qirlog-cli --dir "$tmp" search "${since[@]}" --xml /opt/qirlog/Log.xml 2>&1 >/dev/null)
expect "outside the group: refused" "$err" 'Cannot create file "/opt/qirlog/Log.xml". Permission denied'
expect "outside the group: nothing written" "$(ls -A /opt/qirlog | tr '\n' ' ')" "qirlog qirlog-cli "
runuser -u "$user" -G qirlog -- env HOME="$tmp/home" qirlog-cli --dir "$tmp" search "${since[@]}" --xml /opt/qirlog/Log.xml >/dev/null
expect "in the group: written" $? 0
expect "in the group: the packet's rows" "$(grep -o '<ROW ' /opt/qirlog/Log.xml | wc -l)" 40
expect "in the group: file kept in the group" "$(stat -c '%U %G' /opt/qirlog/Log.xml)" "$user qirlog"
rm -f /opt/qirlog/Log.xml

# The viewer from its desktop entry, on a first run (no qir.ini): the
# connection dialog saves system.ini beside the program for a member of the
# group; anyone else gets the error box and nothing is written.
install -m 755 "$ROOT/tests/packaging/first_run_dialog.sh" "$tmp/first_run_dialog.sh"
first_run() {
    runuser -u "$user" "$@" -- env HOME="$tmp/home" "$tmp/first_run_dialog.sh" \
        /usr/share/applications/qirlog.desktop localhost "$base/VDM_DADOS/"
}
expect "first run outside the group" "$(first_run)" $'started\ntest: no error box\nsave: error box'
expect "first run outside the group: nothing written" "$(ls -A /opt/qirlog | tr '\n' ' ')" "qirlog qirlog-cli "
expect "first run in the group" "$(first_run -G qirlog)" $'started\ntest: no error box\nsave: no error box'
expect "first run in the group: system.ini written" \
    "$(tr -d '\r' </opt/qirlog/system.ini 2>&1 | grep -c '^Servidor=localhost$')" 1
rm -f /opt/qirlog/system.ini

# Removed: the machine as it was.
dpkg_out=$(dpkg -r qirlog 2>&1) || echo "$dpkg_out"
expect "dpkg -r" "$(dpkg-query -W -f='${Status}' qirlog 2>/dev/null)" ""
installed=0
# The virtual screen of the first-run check may still be on its way out.
if ((made_user)); then
    pkill -KILL -u "$user" 2>/dev/null
    for _ in $(seq 50); do pgrep -u "$user" >/dev/null || break; sleep 0.1; done
    userdel "$user" && made_user=0
fi
expect "machine as it was" "$(machine_state)" "$before"
exit $fail
