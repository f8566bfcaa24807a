#!/usr/bin/env python3
"""A server that takes the connection and never answers: the error comes
after one time limit, not after one for every account the connect tries, in
qirlog-cli and in the window (whose wait window shows meanwhile)."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (APP_TITLE, BIN_DIR, Installation, fail, run,  # noqa: E402
                        running_viewer, scenario, wait_until)

LISTENER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hardening",
                        "silent_listener.py")
LIMIT = 4  # seconds, through QIRLOG_CONNECT_TIMEOUT
# Starting the program and showing the error take far less than this.
SLACK = 4


class SilentServer:
    def __enter__(self):
        self.proc = subprocess.Popen([sys.executable, LISTENER, "120"], stdout=subprocess.PIPE,
                                     text=True)
        self.port = int(self.proc.stdout.readline())
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait()
        return False


def pointed_at(inst, server):
    inst.write_ini(f"PORTACON={server.port}\r\n")


def window_shown(title):
    """Whether a window titled `title` is on the screen (read from the window
    system: a program blocked in a connect does not answer the
    accessibility bus)."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                       capture_output=True, text=True, timeout=30)
    return bool(r.stdout.split())


@scenario
def cli_gives_the_error_after_one_time_limit(desktop):
    """qirlog-cli search against the silent server: exit code 1 and the
    time-limit message within the limit plus a few seconds."""
    with Installation("silent-cli", create_database=False) as inst, SilentServer() as server:
        pointed_at(inst, server)
        env = dict(os.environ, QIRLOG_CONNECT_TIMEOUT=str(LIMIT))
        started = time.monotonic()
        r = subprocess.run([os.path.join(BIN_DIR, "qirlog-cli"), "--dir", inst.dir, "search",
                            "--data1", "01/01/2016"], capture_output=True, env=env, timeout=120)
        took = time.monotonic() - started
        err = r.stderr.decode("utf-8", "replace")
        if r.returncode != 1 or f"The server did not answer within {LIMIT} s." not in err:
            fail(f"exit {r.returncode}, message {err!r}")
        if took > LIMIT + SLACK:
            fail(f"the error came after {took:.1f} s (limit {LIMIT} s)")


@scenario
def window_gives_the_error_after_one_time_limit(desktop):
    """The viewer started against the silent server: "Aguarde..." shows while
    it connects, then the error box, within the limit plus a few seconds."""
    with Installation("silent-window", create_database=False) as inst, SilentServer() as server:
        pointed_at(inst, server)
        with running_viewer(desktop, inst, env={"QIRLOG_CONNECT_TIMEOUT": str(LIMIT)}) as viewer:
            wait_until("the wait window", lambda: window_shown("Aguarde..."), timeout=20)
            shown = time.monotonic()
            text, _ = viewer.message_box(APP_TITLE, timeout=60)
            took = time.monotonic() - shown
            if f"The server did not answer within {LIMIT} s." not in text:
                fail(f"unexpected message: {text!r}")
            if took > LIMIT + SLACK:
                fail(f"the error came {took:.1f} s after the wait window (limit {LIMIT} s)")


if __name__ == "__main__":
    run()
