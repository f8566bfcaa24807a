#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
    # build
    build-essential cmake pkg-config git ccache clang-format
    libgtest-dev libgmock-dev
    # Qt 6: Core, Gui, Widgets, PrintSupport, Network, Test, Svg (the pictures); the
    # image plugins read the TIFF export back in the tests (the program loads none)
    qt6-base-dev qt6-svg-dev qt6-image-formats-plugins
    # Qt's own texts (file, print and message dialogs) in Brazilian Portuguese
    qt6-translations-l10n
    # Qt Qml: the JavaScript engine of report scripts
    qt6-declarative-dev
    # database server, client library, headers and tools
    firebird3.0-server firebird3.0-utils libfbclient2 firebird-dev
    # the content index: SQLite's full-text tables with the trigram tokenizer
    libsqlite3-dev
    # collation, fonts for report text (metric-compatible with Arial)
    libicu-dev fonts-liberation2 fontconfig
    # report text measuring: font files through fontconfig, advances through FreeType
    libfreetype-dev libfontconfig-dev
    # file formats and document exports (PDF fonts are subset with HarfBuzz and
    # encrypted by libqpdf; the workbook library weighed against our own writer)
    libgif-dev libtiff-dev libjpeg-dev zlib1g-dev libharfbuzz-dev libqpdf-dev libxlsxwriter-dev
    # a real print queue for the printing tests (started by the test itself)
    cups-daemon cups-client
    # screenshots and document checks
    xvfb xauth imagemagick poppler-utils qpdf
    # the command-line tests read the layout JSON
    python3
    # exported spreadsheets, RTF and HTML opened by a real reader in tests
    libreoffice-calc-nogui libreoffice-writer-nogui unzip
    # typing into the viewer under Xvfb (scripts/demo.sh, the end-to-end tests)
    xdotool
    # the end-to-end tests read what the viewer put on the clipboard
    xclip
    # the end-to-end tests read the window's texts over the accessibility bus
    at-spi2-core python3-pyatspi dbus dbus-x11
    # a window manager on the end-to-end tests' virtual screen: activation,
    # borders to drag, minimising and restoring as on a desktop
    openbox x11-utils
    # the Debian package: its checks and its manual page
    lintian desktop-file-utils man-db fakeroot dpkg-dev
    # the indexing unit's checks (systemd-analyze verify and security)
    systemd
    # process helpers used by the scripts
    util-linux procps iproute2
    # the benchmarks read a process's peak memory through time(1)
    time
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    echo "install-deps: all ${#PACKAGES[@]} packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
# As root apt-get runs directly; a normal user goes through sudo, which does
# not pass the environment on, so the non-interactive front end is set on
# apt-get's own command line.
as_root=()
if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
    install -y -qq --no-install-recommends "${missing[@]}"
