"""Shared helpers of the end-to-end tests: the built viewer as a user meets it.

A scenario runs the real `qirlog` executable as a separate process on a
virtual screen (Xvfb, started here), with its own installation folder,
qir.ini and log database on the test server. It drives the window with real
input events (xdotool: keys, accelerators, mouse clicks on screen positions)
and judges what a user could see: windows and their texts, read over the
accessibility bus as a screen reader reads them, files written and the exit
code of the process.

The accessibility bus belongs to a D-Bus session: scenarios run inside
`dbus-run-session` (CTest does that, see CMakeLists.txt), and Desktop starts
the bus launcher in it. Everything waits with a deadline and fails with a
message instead of hanging.

The helpers live in the package `harness`, one module per concern; this
module gathers their names, so that a scenario file imports them from one
place.
"""

from harness.accessible import (children, click, extents, find, find_all, is_enabled,
                                is_focused, is_showing, role_name, same_place, text_of,
                                visible_texts, walk)
from harness.constants import (APP_TITLE, ATTENTION, BIN_DIR, DATABASE_ROOT,
                               LAUNCH_TOKEN, MAIN_TITLE, SCREEN, SERVER, SYSDBA)
from harness.desktop import Desktop
from harness.installation import Installation, isql
from harness.main_window import MainWindow
from harness.scenarios import run, scenario
from harness.viewer import Viewer, running_viewer
from harness.waiting import E2EFailure, expect, fail, wait_until
from harness.xinput import (allowed_actions, click_at, client_size, drag, frame_extents, key,
                            popups, screen_pixel, type_text, window_id, window_states, xdotool)

__all__ = [
    "APP_TITLE",
    "ATTENTION",
    "BIN_DIR",
    "DATABASE_ROOT",
    "Desktop",
    "E2EFailure",
    "Installation",
    "LAUNCH_TOKEN",
    "MAIN_TITLE",
    "MainWindow",
    "SCREEN",
    "SERVER",
    "SYSDBA",
    "Viewer",
    "allowed_actions",
    "children",
    "click",
    "click_at",
    "client_size",
    "drag",
    "expect",
    "extents",
    "fail",
    "find",
    "find_all",
    "frame_extents",
    "is_enabled",
    "is_focused",
    "is_showing",
    "isql",
    "key",
    "popups",
    "role_name",
    "run",
    "running_viewer",
    "same_place",
    "scenario",
    "screen_pixel",
    "text_of",
    "type_text",
    "visible_texts",
    "wait_until",
    "walk",
    "window_id",
    "window_states",
    "xdotool",
]
