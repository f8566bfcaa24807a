#!/usr/bin/env bash
# Starts the installed viewer as its desktop entry does, on a virtual screen,
# without qir.ini, and answers the first run's "Configuração de Conexão"
# dialog as a user would: server, folder, "&Testar Conexão", then
# "&Salvar Configuração". Prints one line per step, saying whether the
# application's error box (titled "AuditelQir Quintara") came up:
#   started | test: no error box | save: error box ...
# usage: first_run_dialog.sh DESKTOP_FILE SERVER FOLDER
set -u
if [[ ${1:-} != --on-virtual-screen ]]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --on-virtual-screen "$@"
fi
desktop=$2 server=$3 folder=$4

# As a desktop starts it: on the screen, whatever platform the caller's tests use.
unset QT_QPA_PLATFORM
read -r -a command <<<"$(sed -n 's/^Exec=//p' "$desktop")"
"${command[@]}" &
pid=$!
# The database client library catches SIGTERM: the viewer is killed.
trap 'kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT

# find_window TITLE-PATTERN [SECONDS]: the window's id, empty when none came.
find_window() {
    local window
    for _ in $(seq $((${2:-10} * 10))); do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        [[ -n $window ]] && { echo "$window"; return; }
        kill -0 "$pid" 2>/dev/null || return
        sleep 0.1
    done
}
error_box() { [[ -n $(find_window '^AuditelQir Quintara$' "$1") ]] && echo "error box" || echo "no error box"; }

dialog=$(find_window '^Configuração de Conexão$' 20)
if [[ -z $dialog ]]; then
    echo "no dialog"
    exit 1
fi
echo "started"
xdotool windowfocus --sync "$dialog"
# The focus starts in the server field; Tab goes on to the folder.
xdotool type --delay 20 "$server"
xdotool key --delay 20 Tab
xdotool type --delay 20 "$folder"
xdotool key --delay 20 alt+t
echo "test: $(error_box 5)"
xdotool windowfocus --sync "$dialog"
xdotool key --delay 20 alt+s
echo "save: $(error_box 3)"
