"""The virtual screen and the accessibility bus."""

import os
import shutil
import subprocess
import tempfile

from .constants import SCREEN
from .waiting import fail, wait_until


class Desktop:
    """Xvfb with a window manager, plus the accessibility bus of the current
    D-Bus session. One per test file: the accessibility library binds to the
    bus it first meets."""

    def __init__(self):
        self._procs = []
        self._runtime_dir = None
        self.atspi = None

    def __enter__(self):
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            fail("no D-Bus session: run the scenario inside dbus-run-session")
        # A runtime folder of its own: the viewer finds a running instance of
        # the same user through a socket there, so two runs of these tests at
        # the same time would otherwise see each other's viewer.
        self._runtime_dir = tempfile.mkdtemp(prefix="qirlog-e2e-run-")
        os.environ["XDG_RUNTIME_DIR"] = self._runtime_dir
        read_fd, write_fd = os.pipe()
        self._procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", SCREEN, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_fd)
        with os.fdopen(read_fd) as displayfd:
            display = displayfd.readline().strip()
        if not display:
            fail("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + display
        self._procs.append(subprocess.Popen(
            ["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_until("the window manager", self._window_manager_ready, timeout=10)
        self._procs.append(subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # pyatspi asks the session for the accessibility bus when it is
        # first imported, so it comes after the launcher.
        wait_until("the accessibility bus", self._bus_ready, timeout=10)
        import pyatspi
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.atspi = pyatspi
        # Without a running main loop nothing would refresh a cache: every
        # read goes to the program.
        pyatspi.Registry.getDesktop(0).set_cache_mask(Atspi.Cache.NONE)
        return self

    @staticmethod
    def _window_manager_ready():
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                           text=True, timeout=5)
        return "window id" in r.stdout

    @staticmethod
    def _bus_ready():
        r = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True, timeout=5)
        return r.returncode == 0

    def __exit__(self, *exc):
        for proc in reversed(self._procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        if self._runtime_dir:
            shutil.rmtree(self._runtime_dir, ignore_errors=True)
        return False
