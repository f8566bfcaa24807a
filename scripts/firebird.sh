#!/usr/bin/env bash
# Starts, stops and reports the Firebird 3 server used by the tests and the demo.
# The server listens on 127.0.0.1:3050 only and runs without systemd as user
# firebird. On its first start it gets the accounts a real installation has.
set -euo pipefail

readonly CONF=/etc/firebird/3.0/firebird.conf
readonly SECDB=/var/lib/firebird/3.0/system/security3.fdb
readonly PIDFILE=/run/qirlog-firebird.pid
readonly LOCKDIR=/tmp/firebird
readonly ACCOUNTS_MARK=/var/lib/firebird/3.0/system/.qirlog-accounts-v1
# Databases made by tests and the demo live here: the server creates files as
# user firebird, so the folder must be writable by it.
readonly DATA_ROOT=${QIRLOG_DATA_ROOT:-/var/lib/qirlog}

readonly SYSDBA_PASSWORD=quillbark

log() { echo "firebird.sh: $*" >&2; }

# The process exists and has not ended: a killed server stays a zombie for a
# moment, which counts as ended.
alive() {
    local state
    state=$(awk '/^State:/ {print $2}' "/proc/$1/status" 2>/dev/null || true)
    [[ -n $state && $state != Z ]]
}

is_running() {
    [[ -f $PIDFILE ]] || return 1
    local pid
    pid=$(<"$PIDFILE")
    # After a reboot or a kill the PID may belong to another program.
    [[ $(cat "/proc/$pid/comm" 2>/dev/null) == firebird ]] || return 1
    alive "$pid"
}

# A small database of our own for administrative statements: the security
# database refuses remote access.
readonly ADMIN_DB=$DATA_ROOT/qirlog-admin.fdb

accepts_connections() {
    (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

# Bounded in time: a server that accepts connections but never answers must
# not hang us (the client library catches SIGTERM, hence the KILL after it).
admin_sql() {
    timeout -k 5 30 isql-fb -q -b -user SYSDBA -password "$SYSDBA_PASSWORD" \
        "localhost/3050:$ADMIN_DB" >/dev/null
}

ensure_admin_db() {
    [[ -f $ADMIN_DB ]] && return 0
    echo "CREATE DATABASE 'localhost/3050:$ADMIN_DB' USER 'SYSDBA' PASSWORD '$SYSDBA_PASSWORD';" |
        isql-fb -q -b >/dev/null
}

set_conf_key() {
    local key=$1 value=$2
    # The first active occurrence of a key wins, so drop ours before writing it.
    sed -i -E "/^[[:space:]]*${key}[[:space:]]*=/d" "$CONF"
    echo "$key = $value" >>"$CONF"
}

configure() {
    set_conf_key RemoteBindAddress 127.0.0.1
    set_conf_key RemoteServicePort 3050
    set_conf_key AuthServer Srp
    set_conf_key AuthClient 'Srp, Srp256, Legacy_Auth'
    set_conf_key UserManager Srp
    set_conf_key WireCrypt Enabled
    install -d -o firebird -g firebird -m 0770 "$LOCKDIR"
    install -d -o firebird -g firebird -m 0777 "$DATA_ROOT"
}

set_sysdba_password_offline() {
    # Embedded access to the security database while no server holds it,
    # as user firebird so that no root-owned files appear.
    printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s';\nCOMMIT;\n" "$SYSDBA_PASSWORD" |
        runuser -u firebird -- isql-fb -q -b -user SYSDBA "$SECDB" >/dev/null
}

create_accounts() {
    admin_sql <<'SQL'
CREATE OR ALTER USER KVTQIR PASSWORD 'trovel';
CREATE OR ALTER USER KVTQIR75 PASSWORD '2031@kfw4$';
CREATE OR ALTER USER ZLDEBXO2 PASSWORD 'lofd';
CREATE OR ALTER GLOBAL MAPPING QIRLOG_ZLDEBXO2_ADMIN USING PLUGIN SRP FROM USER ZLDEBXO2 TO ROLE RDB$ADMIN;
CREATE OR ALTER USER QIRTESTADM PASSWORD 'qirtest' GRANT ADMIN ROLE;
CREATE OR ALTER GLOBAL MAPPING QIRLOG_TESTADM_ADMIN USING PLUGIN SRP FROM USER QIRTESTADM TO ROLE RDB$ADMIN;
COMMIT;
SQL
}

# Firebird writes its own messages here; shown when a start fails.
readonly SERVER_LOG=/var/log/firebird/firebird3.0.log

launch() {
    # A pid file left by a server that was killed must not be mistaken for
    # the new one while start-stop-daemon is still writing it.
    rm -f "$PIDFILE"
    start-stop-daemon --start --quiet --background --make-pidfile --pidfile "$PIDFILE" \
        --chuid firebird:firebird --exec /usr/sbin/firebird
    local i
    for ((i = 0; i < 150; i++)); do
        if accepts_connections; then return 0; fi
        # Only life counts here, not the name: until the exec the process
        # still carries start-stop-daemon's.
        if [[ -f $PIDFILE ]] && ! alive "$(<"$PIDFILE")"; then
            log "server exited during start"
            return 1
        fi
        sleep 0.1
    done
    log "server does not accept connections"
    stop >/dev/null 2>&1 || true
    return 1
}

start() {
    if is_running; then
        log "already running (pid $(<"$PIDFILE"))"
        return 0
    fi
    configure
    if [[ ! -f $ACCOUNTS_MARK ]]; then
        set_sysdba_password_offline
    fi
    local attempt
    for attempt in 1 2 3; do
        if launch; then break; fi
        if ((attempt == 3)); then
            log "giving up; the server's log ends with:"
            tail -n 20 "$SERVER_LOG" >&2 2>/dev/null || true
            return 1
        fi
        log "starting again (attempt $((attempt + 1)))"
        sleep 1
    done
    ensure_admin_db
    if [[ ! -f $ACCOUNTS_MARK ]]; then
        create_accounts
        install -o firebird -g firebird -m 0640 /dev/null "$ACCOUNTS_MARK"
    fi
    log "running (pid $(<"$PIDFILE")) on 127.0.0.1:3050"
}

stop() {
    if ! is_running; then
        rm -f "$PIDFILE"
        log "not running"
        return 0
    fi
    local pid i
    pid=$(<"$PIDFILE")
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
        is_running || break
        sleep 0.1
    done
    # Firebird 3.0.11 sometimes takes SIGTERM and never exits.
    if is_running; then
        log "no exit after SIGTERM, killing"
        kill -KILL "$pid" 2>/dev/null || true
        for ((i = 0; i < 50; i++)); do
            is_running || break
            sleep 0.1
        done
    fi
    rm -f "$PIDFILE"
    log "stopped"
}

status() {
    if is_running && accepts_connections && echo 'SELECT 1 FROM RDB$DATABASE;' | admin_sql; then
        log "running (pid $(<"$PIDFILE"))"
    else
        log "not running"
        return 3
    fi
}

case "${1:-}" in
start) start ;;
stop) stop ;;
restart) stop; start ;;
status) status ;;
*) echo "usage: $0 start|stop|restart|status" >&2; exit 2 ;;
esac
