#!/usr/bin/env bash
# Runs the printing tests against a real print queue of their own: a CUPS
# scheduler in the foreground with its configuration, spool and socket in a
# temporary folder, and two raw printers that write what they receive into
# files there. The scheduler is stopped (and the folder removed) on exit.
set -euo pipefail
TEST_BIN=$1

if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
    echo "print_queue_test: cupsd/lpadmin missing (scripts/install-deps.sh installs them)" >&2
    exit 1
fi

WORK=$(mktemp -d /tmp/qirlog-cups.XXXXXX)
CUPSD_PID=""
cleanup() {
    if [[ -n $CUPSD_PID ]]; then
        kill "$CUPSD_PID" 2>/dev/null || true
        wait "$CUPSD_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# The scheduler writes printed files as its own unprivileged user.
chmod 755 "$WORK"
mkdir -p "$WORK"/{spool/tmp,cache,state,log,run,out,ppd}
chmod 1777 "$WORK/out" "$WORK/spool/tmp"
SOCKET=$WORK/run/cups.sock

cat >"$WORK/cupsd.conf" <<CONF
Listen $SOCKET
LogLevel warn
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
cat >"$WORK/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $WORK
RequestRoot $WORK/spool
TempDir $WORK/spool/tmp
CacheDir $WORK/cache
StateDir $WORK/state
ErrorLog $WORK/log/error_log
AccessLog $WORK/log/access_log
PageLog $WORK/log/page_log
CONF

cupsd -f -c "$WORK/cupsd.conf" -s "$WORK/cups-files.conf" &
CUPSD_PID=$!
for _ in $(seq 1 100); do
    [[ -S $SOCKET ]] && lpstat -h "$SOCKET" -r >/dev/null 2>&1 && break
    sleep 0.1
done
if ! lpstat -h "$SOCKET" -r >/dev/null 2>&1; then
    echo "print_queue_test: the scheduler did not start" >&2
    cat "$WORK/log/error_log" >&2 2>/dev/null || true
    exit 1
fi

# Raw queues (deprecated by CUPS, still working) keep the document as sent.
lpadmin -h "$SOCKET" -p QirOffice -E -v "file://$WORK/out/office.prn" -m raw 2>/dev/null
lpadmin -h "$SOCKET" -p Labels -E -v "file://$WORK/out/labels.prn" -m raw 2>/dev/null
lpadmin -h "$SOCKET" -d QirOffice

export CUPS_SERVER=$SOCKET
export QIRLOG_PRINT_OUT=$WORK/out
export QT_QPA_PLATFORM=offscreen
status=0
"$TEST_BIN" || status=$?
if ((status != 0)); then
    echo "--- scheduler log" >&2
    cat "$WORK/log/error_log" >&2 2>/dev/null || true
fi
exit $status
