#!/usr/bin/env bash
# Builds the Debian package dist/qirlog_<version>_<arch>.deb (or into the
# folder given as the first argument): the viewer and qirlog-cli in
# /opt/qirlog, /usr/bin/qirlog-cli, the desktop entry, the icon drawn from the
# program's own pictures, the manual page made from the README, the
# systemd timer that keeps the content index current and the folder of the
# administrator's settings, /etc/qirlog.
# Builds what is missing into build/ (or $QIRLOG_BUILD_DIR) first.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${QIRLOG_BUILD_DIR:-$ROOT/build}
OUT=${1:-$ROOT/dist}
PKG=$ROOT/packaging

"$ROOT/scripts/install-deps.sh" >/dev/null
QIRLOG_BUILD_TARGETS="qirlog qirlog-cli qirlog-designer qirlog_icon" "$ROOT/scripts/build.sh"

# One version: the CMake project version, as both programs print it.
version=$("$BUILD/bin/qirlog-cli" --version | awk '{print $2}')
viewer_version=$("$BUILD/bin/qirlog" --version | awk '{print $2}')
if [[ -z $version || $version != "$viewer_version" ]]; then
    echo "package: the programs disagree on their version: qirlog-cli '$version', qirlog '$viewer_version'" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
deb=$OUT/qirlog_${version}_${arch}.deb

work=$(mktemp -d "${TMPDIR:-/tmp}/qirlog-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Laid out as dpkg-shlibdeps expects a package being built: debian/control
# beside the package's tree debian/qirlog, which holds its DEBIAN folder.
stage=$work/debian/qirlog
umask 022

install -d "$stage/DEBIAN" "$stage/opt/qirlog" "$stage/usr/bin" "$stage/usr/share/doc/qirlog" \
    "$stage/usr/share/man/man1" "$stage/usr/share/applications" "$stage/usr/share/lintian/overrides" \
    "$stage/usr/lib/systemd/system" "$stage/etc/qirlog"
for program in qirlog qirlog-cli qirlog-designer; do
    install -m 755 "$BUILD/bin/$program" "$stage/opt/qirlog/$program"
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/opt/qirlog/$program"
done
# Across top-level folders a link is absolute; the executable's folder, where
# qir.ini is read, is the link's target's.
ln -s /opt/qirlog/qirlog-cli "$stage/usr/bin/qirlog-cli"
# The programs read their settings and the index through their own folder,
# which only root may write; the links lead to the administrator's files in
# /etc/qirlog and to the index in the indexing account's state folder.
ln -s /etc/qirlog/qir.ini "$stage/opt/qirlog/qir.ini"
ln -s /etc/qirlog/LogReport.xml "$stage/opt/qirlog/LogReport.xml"
ln -s /var/lib/qirlog-index/qirlog-content.idx "$stage/opt/qirlog/qirlog-content.idx"
install -m 644 "$PKG/qirlog.desktop" "$stage/usr/share/applications/qirlog.desktop"
install -m 644 "$PKG/qirlog-designer.desktop" "$stage/usr/share/applications/qirlog-designer.desktop"
install -m 644 "$PKG/qirlog-index.service" "$PKG/qirlog-index.timer" "$stage/usr/lib/systemd/system/"
"$BUILD/bin/qirlog_icon" "$stage/usr/share/icons/hicolor"
python3 "$PKG/readme_manpage.py" "$ROOT/README.md" "$version" "$work/qirlog-cli.1"
gzip -9n <"$work/qirlog-cli.1" >"$stage/usr/share/man/man1/qirlog-cli.1.gz"
install -m 644 "$PKG/copyright" "$stage/usr/share/doc/qirlog/copyright"
install -m 644 "$PKG/lintian-overrides" "$stage/usr/share/lintian/overrides/qirlog"

# Dated by the last commit (the changelog, and dpkg-deb's file times through
# SOURCE_DATE_EPOCH), so that the same tree gives the same package.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
maintainer=$(sed -n 's/^Maintainer: //p' "$PKG/control.in")
date=$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")
printf 'qirlog (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
    "$version" "$version" "$maintainer" "$date" | gzip -9n >"$stage/usr/share/doc/qirlog/changelog.gz"
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f ! -perm -u+x -exec chmod 644 {} +

# Depends: the libraries the binaries link, as dpkg-shlibdeps finds them,
# and what they load at run time: the Firebird client library (opened by
# name), the fonts the report measures and draws with, Qt's Portuguese texts
# for its standard dialogs, and adduser for the group made on installation.
# The picture exports write through libjpeg, giflib and libtiff (found
# above), not through Qt's image plugins.
printf 'Source: qirlog\n\nPackage: qirlog\nArchitecture: any\n' >"$work/debian/control"
shlibs=$(cd "$work" && dpkg-shlibdeps -O \
    -edebian/qirlog/opt/qirlog/qirlog -edebian/qirlog/opt/qirlog/qirlog-cli \
    -edebian/qirlog/opt/qirlog/qirlog-designer | sed -n 's/^shlibs:Depends=//p')
if [[ -z $shlibs ]]; then
    echo "package: dpkg-shlibdeps found no libraries" >&2
    exit 1
fi
depends="$shlibs, libfbclient2, fonts-liberation2, qt6-translations-l10n, adduser"

install -m 755 "$PKG/preinst" "$PKG/postinst" "$PKG/prerm" "$PKG/postrm" "$stage/DEBIAN/"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$size/" \
    -e "s/@DEPENDS@/$depends/" "$PKG/control.in" >"$stage/DEBIAN/control"
(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
    xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

# Whole or not at all: an earlier package stays until the new one is complete.
mkdir -p "$OUT"
partial=$(mktemp "$OUT/.qirlog-package.XXXXXX")
trap 'rm -rf "$work" "$partial"' EXIT
dpkg-deb --root-owner-group -Zxz --build "$stage" "$partial" >/dev/null
chmod 644 "$partial"
mv -f "$partial" "$deb"
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
echo "Depends: $depends"
