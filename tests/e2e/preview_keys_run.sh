#!/usr/bin/env bash
# The keyboard-only preview scenario inside its own D-Bus session, for
# print_queue_test.sh to run under its print scheduler.
exec dbus-run-session -- /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/preview_keys_test.py" "$@"
