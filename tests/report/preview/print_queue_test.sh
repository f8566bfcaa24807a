#!/usr/bin/env bash
# Runs the printing tests against a real print queue of their own: a CUPS
# scheduler in the foreground with its configuration, spool and socket in a
# temporary folder, and three raw printers (one of them stopped) that write what they receive into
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

# A raw queue with a file: device runs no process at all in this version of
# the scheduler and writes nothing; a small backend of our own (mode 0700, so
# it runs as root) copies each job into the file its device URI names,
# through a rename so the test never reads half a job.
mkdir -p "$WORK/serverbin"
for d in /usr/lib/cups/*; do ln -s "$d" "$WORK/serverbin/"; done
rm "$WORK/serverbin/backend"
mkdir "$WORK/serverbin/backend"
for b in /usr/lib/cups/backend/*; do ln -s "$b" "$WORK/serverbin/backend/"; done
cat >"$WORK/serverbin/backend/qirfile" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'file qirfile "Unknown" "Job to a file"'
    exit 0
fi
out=${DEVICE_URI#qirfile:}
if [ -n "$6" ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi
mv "$out.part" "$out"
BACKEND
chmod 700 "$WORK/serverbin/backend/qirfile"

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
ServerRoot $WORK
ServerBin $WORK/serverbin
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
lpadmin -h "$SOCKET" -p QirOffice -E -v "qirfile:$WORK/out/office.prn" -m raw 2>/dev/null
lpadmin -h "$SOCKET" -p Labels -E -v "qirfile:$WORK/out/labels.prn" -m raw 2>/dev/null
# A queue that is stopped cannot be used.
lpadmin -h "$SOCKET" -p Stopped -E -v "qirfile:$WORK/out/stopped.prn" -m raw 2>/dev/null
cupsdisable -h "$SOCKET" Stopped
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
