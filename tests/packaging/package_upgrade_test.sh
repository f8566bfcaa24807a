#!/usr/bin/env bash
# An upgrade from a package of the earlier layout (/opt/qirlog writable by the
# group qirlog, settings, Log.xml, system.ini and the index beside the
# programs): the administrator's files reach /etc/qirlog, a user's files that
# user's own folder, what others planted the quarantine, the old index goes,
# and the programs' folder is root's alone.
# usage: package_upgrade_test.sh OLD.deb NEW.deb   (as root; exits 77 when
# qirlog is installed already)
set -u
old_deb=${1:?the earlier package} new_deb=${2:?the package to upgrade to}
user=qirlog-upgtest
if [[ $(id -u) -ne 0 ]]; then echo "SKIP: needs root"; exit 77; fi
exec 9>/run/lock/qirlog-package-test.lock
flock -w 900 9 || { echo "FAIL: another package test holds the lock"; exit 1; }
if dpkg-query -W -f='${Status}' qirlog 2>/dev/null | grep -q installed; then
    echo "SKIP: qirlog is installed on this machine already"; exit 77
fi
fail=0
expect() {
    if [[ $2 != "$3" ]]; then echo "FAIL $1: got [$2] want [$3]"; fail=1; else echo "ok $1"; fi
}
home=$(mktemp -d)
made_user=0
undo() {
    dpkg --purge qirlog >/dev/null 2>&1
    rm -rf /opt/qirlog /var/lib/qirlog-upgrade
    ((made_user)) && userdel "$user"
    getent group qirlog >/dev/null && groupdel qirlog
    rm -rf "$home"
}
trap undo EXIT
useradd --system --home-dir "$home" --shell /usr/sbin/nologin "$user" && made_user=1
chown "$user" "$home"

dpkg -i "$old_deb" >/dev/null 2>&1
expect "earlier package installed" "$(stat -c '%a %G' /opt/qirlog)" "2775 qirlog"
printf '[QIR]\r\nServidor=admin\r\n' >/opt/qirlog/qir.ini
runuser -u "$user" -g qirlog -- sh -c 'echo users-log >/opt/qirlog/Log.xml; echo users-ini >/opt/qirlog/system.ini;
    echo planted >/opt/qirlog/qt.conf; mkdir /opt/qirlog/haswell'
printf 'an old index' >/opt/qirlog/qirlog-content.idx

out=$(dpkg -i "$new_deb" 2>&1)
expect "upgraded" "$(dpkg-query -W -f='${Status}' qirlog)" "install ok installed"
expect "programs' folder root's alone" "$(stat -c '%a %U %G' /opt/qirlog)" "755 root root"
expect "administrator's qir.ini in /etc/qirlog" "$(tr -d '\r' </etc/qirlog/qir.ini | sed -n 2p)" "Servidor=admin"
expect "read through the link" "$(readlink /opt/qirlog/qir.ini)" "/etc/qirlog/qir.ini"
expect "the user's Log.xml in the user's folder" "$(cat "$home/.local/share/qirlog/Log.xml" 2>&1)" users-log
expect "the user's system.ini in the user's folder" "$(cat "$home/.local/share/qirlog/system.ini" 2>&1)" users-ini
expect "written there by the user" "$(stat -c %U "$home/.local/share/qirlog/Log.xml" 2>&1)" "$user"
expect "what others planted quarantined" "$(ls /var/lib/qirlog-upgrade | sed 's/\..*//' | sort | tr '\n' ' ')" "haswell qt "
expect "quarantine root's alone" "$(stat -c '%a %U' /var/lib/qirlog-upgrade)" "700 root"
expect "the old index gone, the link in its place" "$(readlink /opt/qirlog/qirlog-content.idx)" \
    "/var/lib/qirlog-index/qirlog-content.idx"
expect "nothing else beside the programs" "$(ls -A /opt/qirlog | tr '\n' ' ')" \
    "LogReport.xml qir.ini qirlog qirlog-cli qirlog-content.idx "
expect "the moves said" "$(grep -c '^qirlog: moved' <<<"$out")" 5
exit $fail
