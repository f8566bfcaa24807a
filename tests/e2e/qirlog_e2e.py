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
"""

import contextlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

LAUNCH_TOKEN = "Auditel_Quintara"
MAIN_TITLE = "Visualizador de Log - Quintara S/C Ltda Software"
APP_TITLE = "AuditelQir Quintara"
ATTENTION = "Atenção"
DATABASE_ROOT = "/var/lib/qirlog"
SERVER = "localhost/3050"
SYSDBA = ("SYSDBA", "quillbark")
SCREEN = "1280x800x24"

BIN_DIR = os.environ.get("QIRLOG_BIN_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "bin"
)


class E2EFailure(AssertionError):
    pass


def fail(message):
    raise E2EFailure(message)


def wait_until(what, probe, timeout=10.0, interval=0.1):
    """Calls probe() until it returns something true; that value is returned.
    After `timeout` seconds the scenario fails, naming `what`."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as e:  # a window closing while it is read
            last_error = e
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            fail(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def expect(what, got, want):
    if got != want:
        fail(f"{what}: got {got!r}, want {want!r}")


# --------------------------------------------------------------------------
# The virtual screen and the accessibility bus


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


# --------------------------------------------------------------------------
# Input through the window system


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


# --------------------------------------------------------------------------
# The log database and the installation folder


def isql(database, statements):
    """Runs SQL on `database` as SYSDBA; returns isql's output. The script
    goes through a file: isql's line editor drops bytes above 127 that come
    on its standard input."""
    with tempfile.NamedTemporaryFile("wb", suffix=".sql") as script:
        script.write(statements.encode("cp1252"))
        script.flush()
        r = subprocess.run(["isql-fb", "-q", "-ch", "WIN1252", "-user", SYSDBA[0], "-password",
                            SYSDBA[1], "-i", script.name, f"{SERVER}:{database}"],
                           capture_output=True, timeout=60)
    if r.returncode != 0 or b"Statement failed" in r.stderr:
        fail(f"isql failed: {r.stderr.decode('cp1252', 'replace')}")
    return r.stdout.decode("cp1252")


class Installation:
    """An installation folder holding a copy of the viewer (the viewer reads
    qir.ini and writes Log.xml beside its own executable), and a private log
    database on the test server that its qir.ini points at. Both go at the
    end (the database dropped first)."""

    def __init__(self, name, create_database=True, write_ini=True):
        self.name = f"e2e-{name}-{os.getpid()}-{random.randrange(1 << 30)}"
        self.base = os.path.join(DATABASE_ROOT, self.name)
        self.database = os.path.join(self.base, "VDM_DADOS", "SYSTEM.DAT")
        self.dir = tempfile.mkdtemp(prefix="qirlog-e2e-")
        # A failure half-way (createdb refused, say) leaves nothing behind.
        try:
            self.viewer = os.path.join(self.dir, "qirlog")
            shutil.copy2(os.path.join(BIN_DIR, "qirlog"), self.viewer)
            os.makedirs(self.base, exist_ok=True)
            # createdb finds the database's place through qir.ini; a first run
            # without qir.ini gets its database all the same.
            if write_ini or create_database:
                self.write_ini()
            if create_database:
                self.cli("createdb")
            if not write_ini and os.path.exists(self.path("qir.ini")):
                os.remove(self.path("qir.ini"))
        except BaseException:
            self.close()
            raise

    def qir_ini_text(self):
        return ("[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\n"
                f"Caminho_Base_Dados={self.base}/\r\n")

    def write_ini(self, extra=""):
        with open(self.path("qir.ini"), "w", newline="") as f:
            f.write(self.qir_ini_text() + extra)

    def path(self, name):
        return os.path.join(self.dir, name)

    def cli(self, *args, check=True):
        """qirlog-cli on this installation; returns the finished process."""
        r = subprocess.run([os.path.join(BIN_DIR, "qirlog-cli"), "--dir", self.dir, *args],
                           capture_output=True, timeout=300)
        if check and r.returncode != 0:
            fail(f"qirlog-cli {' '.join(args)} failed ({r.returncode}): "
                 f"{r.stderr.decode('utf-8', 'replace')}")
        return r

    def add_entries(self, rows):
        """Inserts (usuario, acao, tabela, log, modulo) rows through the
        suite's own insert: the triggers number, date and list them."""
        def literal(v):
            return "NULL" if v is None else "'" + v.replace("'", "''") + "'"
        sql = "".join(
            "INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG, MODULO) VALUES "
            f"({', '.join(literal(v) for v in row)});\n" for row in rows)
        isql(self.database, sql + "COMMIT;\n")

    def close(self):
        if os.path.exists(self.database):
            subprocess.run(["isql-fb", "-q", "-user", SYSDBA[0], "-password", SYSDBA[1],
                            f"{SERVER}:{self.database}"], input=b"DROP DATABASE;\n",
                           capture_output=True, timeout=60)
        shutil.rmtree(self.base, ignore_errors=True)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


# --------------------------------------------------------------------------
# Reading what is on screen


def role_name(node):
    return node.getRoleName()


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node):
    """The node and everything below it, depth first. Of a table only its
    titles are visited: its cells can be thousands, each a call to the
    program (read them through the detail pane, as a user does)."""
    yield node
    if role_name(node) == "table":
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None or role_name(child) == "table cell":
                break
            yield child
        return
    for child in children(node):
        if child is not None:
            yield from walk(child)


def text_of(node):
    """What a screen reader reads out for a control: the text of an editable
    field, otherwise its name."""
    try:
        t = node.queryText()
        return t.getText(0, -1)
    except NotImplementedError:
        pass
    except Exception:
        pass
    return node.name


def is_showing(node):
    import pyatspi
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def is_focused(node):
    import pyatspi
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:
        return False


def is_enabled(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_ENABLED)


def extents(node):
    import pyatspi
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def same_place(node, other, inside=False):
    """Whether two nodes are the same control on screen (or `node` lies
    inside `other`): wrappers of one control need not be the same object."""
    if role_name(node) != role_name(other) and not inside:
        return False
    x, y, w, h = extents(node)
    ox, oy, ow, oh = extents(other)
    if not inside:
        return (x, y, w, h) == (ox, oy, ow, oh)
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def click(node, button=1):
    """A mouse click in the middle of the control, where it is on screen."""
    x, y, w, h = extents(node)
    if w <= 0 or h <= 0:
        fail(f"{role_name(node)} {node.name!r} has no place on screen")
    click_at(x + w // 2, y + h // 2, button)


def visible_texts(node):
    """Every non-empty text shown in a window, in tree order."""
    out = []
    for n in walk(node):
        if n is node:
            continue
        t = text_of(n)
        if t and role_name(n) not in ("push button", "filler", "panel"):
            out.append(t)
    return out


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

    def no_window(self, title, settle=1.0):
        """Asserts that no window titled `title` appears within `settle` s."""
        end = time.monotonic() + settle
        while time.monotonic() < end:
            if any(w.name == title for w in self.windows()):
                fail(f"unexpected window {title!r}")
            time.sleep(0.1)


def find(root, role=None, name=None, where=None, timeout=5):
    """The first control below `root` with that role and name (exact), and
    for which where(node) holds."""
    def probe():
        for n in walk(root):
            if role is not None and role_name(n) != role:
                continue
            if name is not None and n.name != name:
                continue
            if where is not None and not where(n):
                continue
            return n
        return None
    return wait_until(f"{role or 'control'} {name!r}", probe, timeout)


def find_all(root, role=None, name=None):
    return [n for n in walk(root)
            if (role is None or role_name(n) == role) and (name is None or n.name == name)]


# --------------------------------------------------------------------------
# The main window's controls, as a screen reader finds them


class MainWindow:
    """The controls of the viewer's main window. The filter fields are found
    in their framed groups ("[ Data ]" holds the start and end date, ...)."""

    GROUPS = {"edData1": ("[ Data ]", 0), "edData2": ("[ Data ]", 1),
              "edHora1": ("[ Hora ]", 0), "edHora2": ("[ Hora ]", 1),
              "cbUsers": ("[ Usuário ]", 0), "cbAcao": ("[ Ação ]", 0),
              "cbTabelas": ("[ Tabela ]", 0),
              "edConteudo": ("[ Filtar pelo conteúdo do Log ]", 0)}

    def __init__(self, viewer):
        self.viewer = viewer
        self.node = viewer.main_window()

    def group(self, title):
        return find(self.node, name=title, where=lambda n: role_name(n) in ("grouping", "panel"))

    def field(self, name):
        title, index = self.GROUPS[name]
        group = self.group(title)
        fields = [n for n in children(group) if role_name(n) in ("text", "combo box", "entry")]
        if len(fields) <= index:
            fail(f"field {name} not found in {title!r}: {[role_name(n) for n in children(group)]}")
        return fields[index]

    def field_text(self, name):
        f = self.field(name)
        if role_name(f) == "combo box":
            for n in walk(f):
                if role_name(n) in ("text", "entry"):
                    return text_of(n)
            return f.name
        return text_of(f)

    def button(self, caption):
        """A push button by its caption as read out ("Pesquisar")."""
        return find(self.node, role="push button", name=caption)

    # The four navigation buttons under the list show pictures only; a
    # screen reader knows them by their names.
    NAVIGATION = ("Primeiro", "Anterior", "Próximo", "Último")

    def navigation_button(self, which):
        if which not in self.NAVIGATION:
            fail(f"no navigation button {which!r}")
        return find(self.grid().parent, role="push button", name=which)

    def grid(self):
        return find(self.node, role="table")

    def column_title(self, name):
        return find(self.grid(), role="table column header", name=name)

    def detail(self, caption):
        """The detail pane's field after the label `caption` ("Usuário:")."""
        label = find(self.node, role="label", name=caption)
        siblings = children(label.parent)
        for i, n in enumerate(siblings):
            if n == label:
                return text_of(siblings[i + 1])
        fail(f"no field after {caption!r}")

    def log_memo(self):
        """The detail pane's log text field (below the fields)."""
        label = find(self.node, role="label", name="Data:")
        memo = [n for n in children(label.parent.parent) if role_name(n) == "text"]
        if not memo:
            fail("no log text field in the detail pane")
        return memo[0]

    def log_text(self):
        return text_of(self.log_memo())

    def record_count(self):
        return find(self.node, role="label", where=lambda n: (n.name or "").startswith(
            (" -> ", "-> "))).name

    def wait_record_count(self, text, timeout=15):
        return wait_until(f"the record count {text!r}", lambda: self.record_count() == text,
                          timeout)

    def search_by(self, field, text, count):
        """Clicks into FIELD, types TEXT, presses "&Pesquisar" by its
        accelerator and waits for the count text of COUNT entries."""
        click(self.field(field))
        type_text(text)
        key("alt+p")
        self.wait_record_count(f"-> {count} registro(s) encontrado(s)")

    def has_focus(self, control):
        """Whether the keyboard focus is in `control`: a filter field's name
        ("edData1"), a button's caption or an accessible node."""
        if isinstance(control, str):
            control = self.field(control) if control in self.GROUPS else self.button(control)
        focused = self.focused()
        return focused is not None and same_place(focused, control, inside=True)

    def focused(self):
        """The control that has the keyboard focus (the innermost one)."""
        # Items of lists and tables keep a focused state of their own (the
        # current cell) while the focus is elsewhere.
        hits = [n for n in walk(self.node) if is_focused(n) and
                role_name(n) not in ("table cell", "list item", "table column header")]
        return hits[-1] if hits else None


# --------------------------------------------------------------------------
# Running scenarios


_scenarios = []


def scenario(function):
    """Marks a function as one scenario of the file; its docstring's first
    line names the user action it stands for."""
    _scenarios.append(function)
    return function


def run(timeout_per_scenario=90):
    """Runs the marked scenarios of the calling file (or those named on the
    command line) on one Desktop, each with its own deadline, and exits with
    0 when all passed."""
    wanted = set(sys.argv[1:])
    failed = []

    def on_alarm(*_):
        raise E2EFailure(f"scenario exceeded {timeout_per_scenario} s")

    signal.signal(signal.SIGALRM, on_alarm)
    with Desktop() as desktop:
        for function in _scenarios:
            if wanted and function.__name__ not in wanted:
                continue
            title = " ".join((function.__doc__ or function.__name__).split())
            started = time.monotonic()
            signal.alarm(timeout_per_scenario)
            try:
                function(desktop)
                print(f"ok   {function.__name__} ({time.monotonic() - started:.1f} s): {title}",
                      flush=True)
            except Exception:
                failed.append(function.__name__)
                print(f"FAIL {function.__name__}: {title}", flush=True)
                traceback.print_exc()
            finally:
                signal.alarm(0)
    print(f"{len(failed)} failed: {' '.join(failed)}" if failed else "all passed", flush=True)
    sys.exit(1 if failed else 0)


@contextlib.contextmanager
def running_viewer(desktop, installation, **kwargs):
    """A Viewer that is killed at the end if the scenario left it running."""
    viewer = Viewer(desktop, installation, **kwargs)
    try:
        yield viewer
    finally:
        viewer.stop()
