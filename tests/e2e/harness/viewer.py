"""The viewer as one running process and its windows."""

import contextlib
import os
import subprocess
import tempfile
import time

from .accessible import children, is_showing, role_name, text_of, walk
from .constants import LAUNCH_TOKEN, MAIN_TITLE
from .waiting import fail, wait_until
from .xinput import key, popups


class Viewer:
    """The viewer as one running process on the Desktop."""

    def __init__(self, desktop, installation, args=(LAUNCH_TOKEN,), env=None):
        self.desktop = desktop
        self.installation = installation
        e = dict(os.environ)
        e.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                  "QT_ACCESSIBILITY": "1", "LC_ALL": "C.UTF-8"})
        e.pop("QT_QPA_PLATFORMTHEME", None)
        if env:
            e.update(env)
        # Its output goes to a file: a pipe nobody reads would fill up and
        # stop the program in the middle of a scenario.
        self._log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([installation.viewer, *args], env=e,
                                        stdout=self._log, stderr=subprocess.STDOUT)
        self._app = None

    # -- the process

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=15):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            fail(f"the viewer did not end within {timeout} s")

    def output(self):
        """What the program wrote to its standard output and error so far."""
        self._log.seek(0)
        return self._log.read().decode("utf-8", "replace")

    def stop(self):
        """Ends the process if a scenario left it running (SIGTERM is caught
        by the database client, so it is killed)."""
        if self.running():
            self.process.kill()
            self.process.wait(10)

    # -- its windows

    def app(self):
        if self._app is None:
            def find():
                desktop = self.desktop.atspi.Registry.getDesktop(0)
                for a in children(desktop):
                    if a is not None and a.get_process_id() == self.process.pid:
                        return a
                if not self.running():
                    fail(f"the viewer ended (exit code {self.process.returncode}) "
                         f"before it appeared: {self.output()}")
                return None
            self._app = wait_until("the viewer on the accessibility bus", find, timeout=20)
        return self._app

    def windows(self):
        return [w for w in children(self.app()) if w is not None and is_showing(w)]

    def window(self, title, timeout=10):
        """The top-level window titled `title` (exact), once it is shown."""
        def find():
            if not self.running():
                fail(f"the viewer ended (exit code {self.process.returncode}) while waiting "
                     f"for {title!r}: {self.output()}")
            for w in self.windows():
                if w.name == title:
                    return w
            return None
        return wait_until(f"window {title!r}", find, timeout)

    def gone(self, title, timeout=10):
        wait_until(f"window {title!r} to close",
                   lambda: all(w.name != title for w in self.windows()), timeout)

    def main_window(self, timeout=20):
        return self.window(MAIN_TITLE, timeout)

    def message_box(self, title, timeout=10):
        """The open message box titled `title`, as (its text, the window)."""
        w = self.window(title, timeout)
        texts = [text_of(n) for n in walk(w) if role_name(n) == "label" and text_of(n)]
        return ("\n".join(texts), w)

    def close_message_box(self, title, timeout=10):
        """Reads the box titled `title`, presses its OK with Enter, waits for
        it to go and returns its text."""
        text, _ = self.message_box(title, timeout)
        key("Return")
        self.gone(title)
        return text

    def wait_menu(self, timeout=10):
        """Waits until the viewer shows a pop-up menu; returns its window id."""
        return wait_until("a menu shown", lambda: next(iter(popups(self.process.pid)), None),
                          timeout)

    def no_window(self, title, settle=1.0):
        """Asserts that no window titled `title` appears within `settle` s."""
        end = time.monotonic() + settle
        while time.monotonic() < end:
            if any(w.name == title for w in self.windows()):
                fail(f"unexpected window {title!r}")
            time.sleep(0.1)


@contextlib.contextmanager
def running_viewer(desktop, installation, **kwargs):
    """A Viewer that is killed at the end if the scenario left it running."""
    viewer = Viewer(desktop, installation, **kwargs)
    try:
        yield viewer
    finally:
        viewer.stop()
