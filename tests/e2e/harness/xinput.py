"""Input through the window system, and what the window manager says of a
window."""

import subprocess
import time

from .waiting import fail


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=30)


def key(*names):
    """Presses each key or chord in turn (xdotool names: Return, Up, alt+p)."""
    for name in names:
        xdotool("key", "--clearmodifiers", "--delay", "40", name)
        time.sleep(0.05)


def type_text(text):
    xdotool("type", "--delay", "30", text)


def click_at(x, y, button=1):
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", button)


def drag(from_xy, to_xy, steps=8):
    """Presses the left button at from_xy, moves to to_xy and releases it."""
    (x0, y0), (x1, y1) = from_xy, to_xy
    xdotool("mousemove", "--sync", x0, y0)
    xdotool("mousedown", 1)
    for i in range(1, steps + 1):
        xdotool("mousemove", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        time.sleep(0.03)
    xdotool("mouseup", 1)


def window_id(title):
    """The window system's id of the window titled `title` (exact)."""
    pattern = "".join("\\" + c if c in ".[]{}()*+?^$|\\" else c for c in title)
    out = subprocess.run(["xdotool", "search", "--name", "^" + pattern + "$"],
                         capture_output=True, text=True, timeout=30).stdout.split()
    if not out:
        fail(f"no window {title!r} on the screen")
    return out[-1]


def window_states(wid):
    """The window manager's states of a window: "maximized_vert", "hidden"
    (minimised), ..."""
    out = subprocess.run(["xprop", "-id", str(wid), "_NET_WM_STATE"], capture_output=True,
                         text=True, timeout=30).stdout
    return {a.strip().removeprefix("_NET_WM_STATE_").lower()
            for a in out.split("=", 1)[-1].split(",") if "_NET_WM_STATE_" in a}


def frame_extents(wid):
    """The window manager's frame around a window: left, right, top, bottom."""
    out = subprocess.run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"], capture_output=True,
                         text=True, timeout=30).stdout
    return tuple(int(v) for v in out.split("=", 1)[-1].split(","))


def screen_pixel(x, y):
    """The colour of one screen pixel as (r, g, b)."""
    out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8",
                          "txt:-"], capture_output=True, text=True, check=True, timeout=30).stdout
    line = [l for l in out.splitlines() if not l.startswith("#")][0]
    rgb = line.split("(")[1].split(")")[0].split(",")
    return tuple(int(float(v)) for v in rgb[:3])


def allowed_actions(wid):
    """What the window manager lets a user do with a window: "resize",
    "maximize_horz", "move", ..."""
    out = subprocess.run(["xprop", "-id", str(wid), "_NET_WM_ALLOWED_ACTIONS"],
                         capture_output=True, text=True, timeout=30).stdout
    return {a.strip().removeprefix("_NET_WM_ACTION_").lower()
            for a in out.split("=", 1)[-1].split(",") if "_NET_WM_ACTION_" in a}


def client_size(wid):
    """A window's own width and height as the window system has them now (the
    accessibility bus may lag behind a resize in progress)."""
    out = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True,
                         check=True, timeout=30).stdout
    fields = dict(line.strip().split(": ", 1) for line in out.splitlines() if ": " in line)
    return int(fields["Width"]), int(fields["Height"])


def popups(pid):
    """The pop-ups (menus) process `pid` shows: its viewable windows that the
    window manager does not frame (override-redirect), larger than the point
    the toolkit keeps for itself. Qt leaves pop-ups off the accessibility
    tree, so this is how a scenario sees a menu open."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), ""],
                         capture_output=True, text=True, timeout=30).stdout.split()
    shown = []
    for wid in out:
        info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True,
                              timeout=30).stdout
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines()
                      if ": " in line)
        if (fields.get("Override Redirect State") == "yes"
                and fields.get("Map State") == "IsViewable"
                and int(fields.get("Width", 0)) > 1 and int(fields.get("Height", 0)) > 1):
            shown.append(wid)
    return shown
