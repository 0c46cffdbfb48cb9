#!/usr/bin/python3
"""End-to-end test of the real tundrix program.

Starts its own X server (Xvfb), window manager (openbox) and accessibility bus,
starts tundrix from BIN_DIR (where the terrain sheets lie beside it) and works
it as a person would: through the accessibility tree (AT-SPI, pyatspi) and,
for clicks on the map and keyboard input, through xdotool.

Controls are found by their accessible description, which is their design
name (`picBack`, `cmdDataSet`, `txtPoint(0)`); where a window does not give
one yet, FALLBACKS says how a person would find it instead (caption, place).

The program is started more than once: after saving, it is ended and
started again to open the saved file, and it is killed (SIGKILL) with a point
not yet saved to be started again and offered the recovery file. Ended with
changes not saved, it must ask 変更を保存しますか？: キャンセル keeps it running,
いいえ ends it. At the end
it is started with the saved file on its command line, and a second start
with another file hands that file to it. Its recovery files go to a state
folder of the test's own (XDG_STATE_HOME), its one-instance lock and socket to
folders of the test's own (TMPDIR, XDG_RUNTIME_DIR).

Run it through run_e2e.sh, which checks the tools and starts a private
session bus (dbus-run-session). Exit status: 0 passed (expected failures
included), 1 failed, 77 skipped.
"""

import argparse
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77

# The steps run by default. "points" needs the editor in the data entry window
# and the map window: add it here once they are in. --steps or
# TUNDRIX_E2E_STEPS chooses others.
DEFAULT_STEPS = ["select", "windows", "minimise", "points", "undo", "list", "save", "reopen", "recover", "contour", "handoff"]
ALL_STEPS = ["select", "windows", "minimise", "points", "undo", "list", "save", "reopen", "recover", "contour", "handoff"]
# Steps that need the points placed by "points" (and "reopen" the saved file).
NEEDS = {"undo": "points", "list": "points", "save": "points", "reopen": "save", "recover": "reopen", "handoff": "save"}

# Faults known and being mended: a step that fails with one of these keys is
# reported as an expected failure and the steps after it do not run (the
# program is then in no state to go on). TUNDRIX_E2E_STRICT=1 makes them plain
# failures.
KNOWN_FAULTS: dict[str, str] = {}

SCREEN = "1280x1024x24"
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
WAIT = 10.0          # the longest wait for one thing to show in the tree
START_WAIT = 25.0    # start-up: title window (3 s), then the selection window
STAY = 2.0           # how long restored windows must stay up
RECOVERY_WAIT = 10.0  # the program looks for changes to keep every 2 s
SAVED_NAME = "survey.tdx"
HANDED_NAME = "handed.tdx"
HAND_OFF_WAIT = 10.0  # a second start hands its file over and ends


class StepFailed(Exception):
    pass


def log(msg):
    print(msg, flush=True)


# ---------------------------------------------------------------------------
# Processes: every helper dies with this script (PR_SET_PDEATHSIG), and this
# script adopts and reaps whatever they leave behind (PR_SET_CHILD_SUBREAPER).

_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


def _die_with_parent():
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


class Processes:
    def __init__(self, workdir):
        self.workdir = workdir
        self.started = []  # (name, Popen), in start order

    def start(self, name, argv, env, pass_fds=(), cwd=None):
        out = open(os.path.join(self.workdir, name + ".log"), "wb")
        p = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                             pass_fds=pass_fds, preexec_fn=_die_with_parent, cwd=cwd)
        out.close()
        self.started.append((name, p))
        return p

    def log_of(self, name):
        try:
            with open(os.path.join(self.workdir, name + ".log"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def stop_all(self):
        for name, p in reversed(self.started):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(3)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        # Orphans adopted from the helpers (the accessibility bus's own
        # daemon and registry): end and reap them too.
        me = os.getpid()
        for pid in _children_of(me):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                time.sleep(0.05)
        for pid in _children_of(me):
            try:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass


def _children_of(ppid):
    kids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        if int(fields[1]) == ppid:
            kids.append(int(entry))
    return kids


def wait_for(what, check, timeout=WAIT, interval=0.1):
    """Polls check() until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = check()
            if value:
                return value
        except Exception as e:  # the tree changes under us: try again
            last_error = e
        if time.monotonic() >= deadline:
            extra = f" (last error: {last_error})" if last_error else ""
            raise StepFailed(f"timed out after {timeout:.0f} s waiting for {what}{extra}")
        time.sleep(interval)


# ---------------------------------------------------------------------------
# The desktop: X server, window manager, accessibility bus.

def start_desktop(procs, env):
    r, w = os.pipe()
    procs.start("Xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset"],
                env, pass_fds=(w,))
    os.close(w)
    # The server writes the display number and then a newline; the pipe must
    # stay open until the newline is through, or the server dies of it.
    got = b""
    deadline = time.monotonic() + 15
    while not got.endswith(b"\n"):
        ready, _, _ = select.select([r], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(r, 64) if ready else b""
        if not chunk:
            os.close(r)
            raise StepFailed("Xvfb did not start:\n" + procs.log_of("Xvfb"))
        got += chunk
    os.close(r)
    display = got.decode().strip()
    env["DISPLAY"] = ":" + display

    procs.start("openbox", ["openbox", "--sm-disable"], env)
    # The window manager is up once it answers for the root window.
    wait_for("the window manager", lambda: subprocess.run(
        ["xdotool", "get_num_desktops"], env=env, capture_output=True).returncode == 0)

    # The accessibility bus, started here (not by bus activation) so that it
    # and its daemons are this script's to end.
    procs.start("at-spi-bus-launcher", [AT_SPI_BUS_LAUNCHER, "--launch-immediately"], env)
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def owned():
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                              Gio.DBusCallFlags.NONE, 2000, None)
        return reply.unpack()[0]
    wait_for("the accessibility bus", owned)


# ---------------------------------------------------------------------------
# The accessibility tree.

class Ui:
    def __init__(self, pyatspi, env, app_pid):
        self.a = pyatspi
        self.env = env
        self.pid = app_pid
        self._app = None

    # -- tree -------------------------------------------------------------
    def app(self):
        if self._app is None:
            desktop = self.a.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                try:
                    if a is not None and a.get_process_id() == self.pid:
                        self._app = a
                        break
                except Exception:
                    continue
        if self._app is None:
            return None
        self._app.clear_cache()  # read every property fresh
        return self._app

    def windows(self):
        app = self.app()
        if app is None:
            return []
        return [app.getChildAtIndex(i) for i in range(app.childCount)]

    def walk(self, root, skip_menus=True):
        stack = [root]
        while stack:
            acc = stack.pop()
            if acc is None:
                continue
            yield acc
            if skip_menus and acc.getRole() == self.a.ROLE_MENU_BAR:
                continue
            n = acc.childCount
            stack.extend(acc.getChildAtIndex(i) for i in reversed(range(n)))

    def find(self, design, root=None, fallback=None):
        """The object whose description is `design`; else what fallback(ui) finds."""
        roots = [root] if root is not None else self.windows()
        for r in roots:
            for acc in self.walk(r):
                if acc.description == design:
                    return acc
        return fallback(self) if fallback else None

    def need(self, design, root=None, timeout=WAIT):
        return wait_for(f"`{design}`", lambda: self.find(design, root, FALLBACKS.get(design)), timeout)

    # -- properties ---------------------------------------------------------
    def has(self, acc, state):
        return acc.getState().contains(state)

    def showing(self, acc):
        return self.has(acc, self.a.STATE_SHOWING)

    def enabled(self, acc):
        return self.has(acc, self.a.STATE_ENABLED)

    def focused(self, acc):
        return self.has(acc, self.a.STATE_FOCUSED)

    def extents(self, acc):
        e = acc.queryComponent().getExtents(self.a.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def text(self, acc):
        """What a box or label shows: its text, or its name."""
        try:
            t = acc.queryText()
            return t.getText(0, t.characterCount)
        except NotImplementedError:
            return acc.name

    # -- acting -------------------------------------------------------------
    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)
        return r.stdout

    def click_at(self, x, y, button=1):
        # Two moves, so the program sees a move to exactly this place.
        self.xdotool("mousemove", "--sync", x + 1, y + 1)
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", button)

    def centre(self, acc):
        x, y, w, h = self.extents(acc)
        return x + w // 2, y + h // 2

    def press(self, acc):
        """Presses a button: its accessible action when it has one, else a click."""
        try:
            action = acc.queryAction()
            names = [action.getName(i).lower() for i in range(action.nActions)]
            for wanted in ("press", "click", "toggle"):
                if wanted in names:
                    action.doAction(names.index(wanted))
                    return
        except NotImplementedError:
            pass
        self.click_at(*self.centre(acc))

    def type(self, text):
        self.xdotool("type", "--delay", 40, text)

    def dump(self, path):
        """Writes the program's accessibility tree (menus left out) to path."""
        lines = []

        def visit(acc, depth):
            try:
                flags = "".join(c for c, st in (("S", self.a.STATE_SHOWING), ("E", self.a.STATE_ENABLED),
                                                ("F", self.a.STATE_FOCUSED)) if self.has(acc, st))
                text = self.text(acc)
                try:
                    place = self.extents(acc)
                except NotImplementedError:
                    place = ""
                lines.append(f"{'  ' * depth}[{acc.getRoleName()}] desc={acc.description!r} name={acc.name!r}"
                             f"{' text=' + repr(text) if text != acc.name else ''} {flags} {place}")
                if acc.getRole() != self.a.ROLE_MENU_BAR:
                    for i in range(acc.childCount):
                        visit(acc.getChildAtIndex(i), depth + 1)
            except Exception as e:
                lines.append(f"{'  ' * depth}({e})")
        app = self.app()
        if app is not None:
            visit(app, 0)
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    # -- X windows ----------------------------------------------------------
    def x_windows(self):
        """{X window id: title} of the program's windows, and the viewable ones."""
        ids = self.xdotool("search", "--pid", self.pid).split()
        visible = set(self.xdotool("search", "--onlyvisible", "--pid", self.pid).split())
        return {w: self.xdotool("getwindowname", w).rstrip("\n") for w in ids}, visible


def by_role_and_name(role, name):
    def find(ui):
        for w in ui.windows():
            for acc in ui.walk(w, skip_menus=(role != "menu item")):
                if acc.getRoleName() == role and acc.name == name:
                    return acc
        return None
    return find


def top_level(predicate):
    def find(ui):
        for w in ui.windows():
            if w is not None and predicate(w.name or ""):
                return w
        return None
    return find


def child_of(design, index):
    def find(ui):
        parent = ui.find(design, fallback=FALLBACKS.get(design))
        if parent is not None and parent.childCount > index:
            return parent.getChildAtIndex(index)
        return None
    return find


def only_label_in(design):
    def find(ui):
        parent = ui.find(design, fallback=FALLBACKS.get(design))
        if parent is None:
            return None
        labels = [c for c in parent if c is not None and c.getRoleName() == "label"]
        return labels[0] if len(labels) == 1 else None
    return find


# The windows' captions at this point of the run (a new document in Area
# mode; the map window names its range).
CAPTIONS = {
    "frmStart": lambda t: t == "範囲選択",
    "frmSystem": lambda t: t == "新規データ",
    "frmMap": lambda t: t.startswith("(北緯"),
    "frmCmd": lambda t: t.endswith("モード"),
    "frmArrow": lambda t: t == "表示範囲変更",
}

# How to find a control while it has no accessible description yet: what a
# person would go by (its caption or place).
FALLBACKS = {
    "frmStart": top_level(CAPTIONS["frmStart"]),
    "Label1": only_label_in("frmStart"),
    "Command1": by_role_and_name("push button", "範囲決定"),
    "frmSystem": top_level(CAPTIONS["frmSystem"]),
    "frmMap": top_level(CAPTIONS["frmMap"]),
    "picBack": child_of("frmMap", 0),
    "frmCmd": top_level(CAPTIONS["frmCmd"]),
    "frmArrow": top_level(CAPTIONS["frmArrow"]),
    "cmdDataSet": by_role_and_name("push button", "入力決定"),
    "mnuExit": by_role_and_name("menu item", "終了(X)"),
}


# ---------------------------------------------------------------------------
# Positions as the windows show them.

DMS = re.compile(r"北緯\s*(\d+)\s*°\s*(\d+)\s*′\s*([\d.]+)\s*″\s*東経\s*(\d+)\s*°\s*(\d+)\s*′\s*([\d.]+)\s*″")


def parse_readout(text):
    """(latitude, longitude) in tenths of an arc-second from "北緯43°03′05.2″東経141°20′00.0″"."""
    m = DMS.search(text)
    if not m:
        return None
    d1, m1, s1, d2, m2, s2 = m.groups()
    return (round((int(d1) * 3600 + int(m1) * 60 + float(s1)) * 10),
            round((int(d2) * 3600 + int(m2) * 60 + float(s2)) * 10))


def long_form(tenths):
    """The long text form of one coordinate value: 43°3′5.2″."""
    return f"{tenths // 36000}°{tenths % 36000 // 600}′{tenths % 600 // 10}.{tenths % 10}″"


def parse_boxes(texts):
    """The same from the six boxes of a coordinate row."""
    d1, m1, s1, d2, m2, s2 = texts
    return (round((int(d1) * 3600 + int(m1) * 60 + float(s1)) * 10),
            round((int(d2) * 3600 + int(m2) * 60 + float(s2)) * 10))


# ---------------------------------------------------------------------------
# The steps.

class Run:
    def __init__(self, procs, pyatspi, env, app_env, program, workdir):
        self.steps_run = []  # the steps begun so far, in order
        self.procs = procs
        self.pyatspi = pyatspi
        self.env = env
        self.app_env = app_env
        self.program = program
        self.workdir = workdir
        self.ui = None
        self.proc = None
        self.starts = 0
        self.placed = []  # (position, description, item 1) of each point placed, in record order
        self.saved = []  # the points of the file saved by "save"
        self.done = set()  # the steps that passed
        self.selected_once = False  # a start after the first offers the sheets chosen then

    def launch(self, args=(), cwd=None):
        """Starts tundrix (again) and waits for it on the accessibility bus."""
        self.starts += 1
        name = "tundrix" if self.starts == 1 else f"tundrix-{self.starts}"
        self.proc = self.procs.start(name, [self.program, *args], self.app_env, cwd=cwd)
        self.ui = Ui(self.pyatspi, self.env, self.proc.pid)
        self.controls = {}
        wait_for("tundrix on the accessibility bus", lambda: self.ui.app() is not None, START_WAIT)

    def logs(self):
        names = ["tundrix"] + [f"tundrix-{n}" for n in range(2, self.starts + 1)]
        return "\n".join(f"[{n}]\n{self.procs.log_of(n).strip()}" for n in names if self.procs.log_of(n).strip())

    def x_titles(self):
        titles, _ = self.ui.x_windows()
        return set(titles.values())

    def showing(self, design):
        """The control `design` when it is on the screen, else None."""
        acc = self.ui.find(design, fallback=FALLBACKS.get(design))
        return acc if acc is not None and self.ui.showing(acc) else None

    def alive(self):
        if self.proc.poll() is not None:
            raise StepFailed(f"tundrix ended (status {self.proc.returncode})")

    # -- the data entry window ------------------------------------------------
    def control(self, design):
        """A control of the data entry window, looked up once per start (a walk of the tree is slow)."""
        if design not in self.controls:
            self.controls[design] = self.ui.need(design, self.ui.need("frmCmd"))
        return self.controls[design]

    def entry(self):
        """(record, count), position row, description and item 1 as frmCmd shows them."""
        ui = self.ui
        m = re.search(r"(\d+)\s*/\s*(\d+)", ui.text(self.control("lblPage")))
        page = (int(m.group(1)), int(m.group(2))) if m else None
        row = parse_boxes([ui.text(self.control(f"txtPoint({i})")) for i in range(6)])
        return page, row, ui.text(self.control("txtPointName")), ui.text(self.control("txtPData(0)"))

    def point_mode(self):
        ui = self.ui
        ui.press(ui.need("ImgPoint"))
        wait_for("the data entry window to read ﾎﾟｲﾝﾄ設置モード", lambda: "ﾎﾟｲﾝﾄ設置モード" in self.x_titles())

    def page_to(self, record):
        """Pages with hsbPData's arrows until `record` is shown."""
        ui = self.ui
        bx, by, bw, bh = ui.extents(self.control("hsbPData"))
        for _ in range(40):
            at = self.entry()[0][0]
            if at == record:
                return
            ui.click_at(bx + bh // 2 if at > record else bx + bw - bh // 2, by + bh // 2)
            wait_for(f"the page to change from {at}", lambda: self.entry()[0][0] != at)
        raise StepFailed(f"could not page to record {record}")

    def check_points(self, what, points=None):
        """Every point of `points` (self.placed), paged to in Point mode, shows what was placed.
        A file read holds only placed points: the collection has no blank record at its end."""
        points = self.placed if points is None else points
        count = len(points)
        for k, (place, text, item) in enumerate(points, start=1):
            self.page_to(k)
            wait_for(f"record {k} of {count} ({what}) to show {place}, {text!r}, {item!r}",
                     lambda: self.entry() == ((k, count), place, text, item))

    # -- menus and dialogs ----------------------------------------------------
    def menu_item(self, path):
        """Clicks through the menu bar: path is the names as shown, "ﾌｧｲﾙ(F)" first."""
        ui = self.ui
        def find(name):
            # Menus with items of their own are "menu" to some toolkits, "menu item" to others.
            for w in ui.windows():
                for acc in ui.walk(w, skip_menus=False):
                    if acc.name == name and acc.getRoleName() in ("menu", "menu item") and ui.showing(acc):
                        return acc
            return None
        for name in path:
            acc = wait_for(f"the menu entry {name}", lambda: find(name))
            x, y, w, h = ui.extents(acc)
            if w <= 0 or h <= 0:
                raise StepFailed(f"the menu entry {name} has no place on the screen")
            ui.click_at(x + w // 2, y + h // 2)

    def file_dialog(self, title, path, accept):
        """Types `path` into the file dialog titled `title` and presses `accept`."""
        ui = self.ui
        dialog = wait_for(f"the file dialog {title}", lambda: (lambda d: d if d is not None and d.name == title
                                                               and ui.showing(d) else None)(ui.find("CommDlg")))
        box = wait_for("its file name box", lambda: next(
            (a for a in ui.walk(dialog) if a.getRoleName() == "text" and a.name == "ﾌｧｲﾙ名"), None))
        try:
            box.queryEditableText().setTextContents(path)
        except NotImplementedError:
            ui.click_at(*ui.centre(box))
            ui.xdotool("key", "ctrl+a")
            ui.type(path)
        wait_for("the file name box to hold the path", lambda: ui.text(box) == path)
        button = wait_for(f"its {accept} button", lambda: next(
            (a for a in ui.walk(dialog) if a.getRoleName() == "push button" and a.name == accept
             and ui.enabled(a)), None))
        ui.press(button)
        wait_for(f"the file dialog {title} to close", lambda: (lambda d: d is None or not ui.showing(d))(
            ui.find("CommDlg")))

    # (1) choose 札幌 in the selection window and confirm
    def step_select(self):
        ui = self.ui
        start = wait_for("the selection window 範囲選択", lambda: self.showing("frmStart"), START_WAIT)
        command1 = ui.need("Command1", start)
        if ui.enabled(command1):
            # A start after the first offers the sheets chosen last time: 札幌.
            if not self.selected_once:
                raise StepFailed("範囲決定 is enabled before a sheet is chosen")
            ui.press(command1)
            wait_for("the selection window to close", lambda: not self.showing("frmStart"))
            return
        label = ui.need("Label1", start)
        # 札幌 (sheet 6): its rectangle on the 300 x 244 picture is x 93..131, y 136..168.
        x, y, _, _ = ui.extents(start)
        px, py = x + 112, y + 152
        ui.xdotool("mousemove", "--sync", px + 2, py + 2)
        ui.xdotool("mousemove", "--sync", px, py)
        wait_for("Label1 to name 札幌 under the pointer", lambda: ui.text(label) == "札幌")
        ui.xdotool("click", 1)
        wait_for("範囲決定 to be enabled after the click on 札幌", lambda: ui.enabled(command1))
        ui.press(command1)
        wait_for("the selection window to close", lambda: not self.showing("frmStart"))
        self.selected_once = True

    # (2) the main window, the map, the data entry and the display-range windows
    def step_windows(self):
        ui = self.ui
        names = ("frmSystem", "frmMap", "picBack", "frmCmd", "frmArrow")
        found = {}
        for n in names:
            found[n] = wait_for(f"`{n}` to be showing", lambda n=n: self.showing(n))
        _, _, w, h = ui.extents(found["picBack"])
        if w < 100 or h < 100:
            raise StepFailed(f"picBack is only {w} x {h} pixels")
        # The map window's caption names the displayed range: 札幌's square.
        titles, _ = ui.x_windows()
        caption = next((t for t in titles.values() if CAPTIONS["frmMap"](t)), "")
        if "42°40" not in caption or "141°" not in caption:
            raise StepFailed(f"the map window does not show 札幌's sheet: caption {caption!r}")
        log(f"  map window {caption}, picBack {w} x {h}")

    # (3) minimise the main window and restore it
    def step_minimise(self):
        ui = self.ui

        # The X windows, told apart by their captions.
        def ids():
            all_windows, visible = ui.x_windows()
            out = {}
            for n in ("frmSystem", "frmMap", "frmCmd", "frmArrow"):
                match = [w for w, title in all_windows.items() if CAPTIONS[n](title)]
                out[n] = (match, any(w in visible for w in match))
            return out

        def shown():
            return {n: v for n, (_, v) in ids().items()}

        start = wait_for("the X windows of the four windows", lambda: (
            lambda i: i if all(len(m) == 1 for m, _ in i.values()) else None)(ids()))
        main = start["frmSystem"][0][0]
        if not all(shown().values()):
            raise StepFailed(f"not every window is up before minimising: {shown()}")

        ui.xdotool("windowminimize", main)
        wait_for("the main window to be minimised", lambda: not shown()["frmSystem"], 5)
        wait_for("the tool windows and the map to hide with the main window",
                 lambda: not any(v for n, v in shown().items() if n != "frmSystem"), 5)

        ui.xdotool("windowactivate", main)
        try:
            wait_for("every window to come back", lambda: all(shown().values()), 5)
        except StepFailed as e:
            raise StepFailed(f"{e}; up: {shown()}")
        deadline = time.monotonic() + STAY
        while time.monotonic() < deadline:
            up = shown()
            if not all(up.values()):
                raise StepFailed(f"the windows did not stay restored: {up}")
            time.sleep(0.1)
        self.alive()
        for n in ("frmMap", "picBack", "frmCmd", "frmArrow"):
            if not self.showing(n):
                raise StepFailed(f"`{n}` is not showing after the restore")

    # (4) Point mode: two points by clicks on the map, one typed, each confirmed
    def step_points(self):
        ui = self.ui
        cmd = ui.need("frmCmd")
        set_button = ui.need("cmdDataSet", cmd)
        page_label = ui.need("lblPage", cmd)
        bar = ui.need("hsbPData", cmd)
        readout = ui.need("lblCurPrint", cmd)
        boxes = [ui.need(f"txtPoint({i})", cmd) for i in range(6)]
        description = ui.need("txtPointName", cmd)
        item1 = ui.need("txtPData(0)", cmd)
        pic = ui.need("picBack")
        notes = set()

        def page():
            """(record, count) as lblPage shows it, else as hsbPData holds it."""
            m = re.search(r"(\d+)\s*/\s*(\d+)", ui.text(page_label))
            if m:
                return int(m.group(1)), int(m.group(2))
            notes.add(f"lblPage does not give what it shows to the accessibility bus (its name is "
                      f"{page_label.name!r}); the record number was read from hsbPData")
            value = bar.queryValue()
            return round(value.currentValue), round(value.maximumValue)

        def pointer():
            """The position lblCurPrint shows, when it gives it to the accessibility bus."""
            at = parse_readout(ui.text(readout))
            if at is None:
                notes.add(f"lblCurPrint does not give what it shows to the accessibility bus (its name is "
                          f"{readout.name!r}); clicked places were checked against the sheet's range only")
            return at

        def row():
            return parse_boxes([ui.text(b) for b in boxes])

        def in_sapporo(p):  # 札幌's square: 42°40' to 43°20' N, 141° to 142° E
            return 42 * 36000 + 40 * 600 <= p[0] <= 43 * 36000 + 20 * 600 and 141 * 36000 <= p[1] <= 142 * 36000

        ui.press(ui.need("ImgPoint"))
        wait_for("the data entry window to read ﾎﾟｲﾝﾄ設置モード",
                 lambda: "ﾎﾟｲﾝﾄ設置モード" in [t for t in ui.x_windows()[0].values()])
        wait_for("lblPoint(0) to read 位置", lambda: ui.text(ui.need("lblPoint(0)", cmd)) == "位置")
        wait_for("the first of one record", lambda: page() == (1, 1))
        if ui.enabled(set_button):
            raise StepFailed("入力決定 is enabled before anything is placed")

        # Two points by clicks on the map; the first with a description and
        # the value of item 1.
        x, y, w, h = ui.extents(pic)
        clicked = []
        for n, (fx, fy) in enumerate(((0.3, 0.4), (0.65, 0.7)), start=1):
            px, py = x + int(w * fx), y + int(h * fy)
            before = row()
            shown_before = pointer()
            ui.xdotool("mousemove", "--sync", px + 3, py + 3)
            ui.xdotool("mousemove", "--sync", px, py)
            at = None
            if shown_before is not None:
                # The read-out may still show the way-point of the move: wait
                # until it has settled on one place.
                def settled():
                    first = pointer()
                    time.sleep(0.3)
                    return first if first not in (None, shown_before) and pointer() == first else None
                at = wait_for(f"the pointer read-out to follow the mouse (point {n})", settled)
            ui.xdotool("click", 1)
            wait_for(f"入力決定 to be enabled by the click (point {n})", lambda: ui.enabled(set_button))
            if at is not None:
                wait_for(f"the position row to show the clicked place {at} (point {n})", lambda: row() == at)
            else:
                at = wait_for(f"the position row to show a place in 札幌's square (point {n})",
                              lambda: (lambda r: r if r != before and in_sapporo(r) else None)(row()))
            if n == 1:
                ui.click_at(*ui.centre(description))
                wait_for("the description box to have the focus", lambda: ui.focused(description))
                ui.type("P1")
                ui.click_at(*ui.centre(item1))
                wait_for("txtPData(0) to have the focus", lambda: ui.focused(item1))
                ui.type("12.5")
            ui.press(set_button)
            wait_for(f"record {n + 1} of {n + 1} after confirming point {n}", lambda: page() == (n + 1, n + 1))
            if ui.enabled(set_button):
                raise StepFailed(f"入力決定 stays enabled after confirming point {n}")
            clicked.append(at)
        self.placed = [(clicked[0], "P1", "12.5"), (clicked[1], "", "")]
        if not (clicked[1][0] < clicked[0][0] and clicked[1][1] > clicked[0][1]):
            raise StepFailed(f"the second click, right of and below the first, was placed at {clicked[1]}, "
                             f"the first at {clicked[0]}")

        # The third point by typing: a click into the latitude degrees box
        # lets the boxes advance by themselves as each fills up.
        typed = ["43", "03", "05.2", "141", "20", "00.0"]
        ui.click_at(*ui.centre(boxes[0]))
        wait_for("入力決定 to be enabled by the click into a coordinate box", lambda: ui.enabled(set_button))
        for i, value in enumerate(typed):
            wait_for(f"txtPoint({i}) to have the focus", lambda: ui.focused(boxes[i]))
            ui.type(value)
        wait_for("the focus to move on to 入力決定", lambda: ui.focused(set_button))
        if [ui.text(b) for b in boxes] != typed:
            raise StepFailed(f"the boxes show {[ui.text(b) for b in boxes]}, typed {typed}")
        ui.press(set_button)
        wait_for("record 4 of 4 after confirming the typed point", lambda: page() == (4, 4))
        self.placed.append((parse_boxes(typed), "", ""))
        if row() != (0, 0) or ui.text(description) != "" or ui.text(item1) != "":
            raise StepFailed(f"the new blank record 4 shows {[ui.text(b) for b in boxes]}, "
                             f"{ui.text(description)!r}, {ui.text(item1)!r}")

        # Page back with the scroll bar's left arrow: the typed point is
        # record 3, the clicked ones records 2 and 1.
        bx, by, bw, bh = ui.extents(bar)
        left_arrow = (bx + bh // 2, by + bh // 2)
        expected = {3: (parse_boxes(typed), ""), 2: (clicked[1], ""), 1: (clicked[0], "P1")}
        for k in (3, 2, 1):
            ui.click_at(*left_arrow)
            wait_for(f"record {k} of 4", lambda: page() == (k, 4))
            place, text = expected[k]
            wait_for(f"record {k} to show its position {place} and description {text!r}",
                     lambda: row() == place and ui.text(description) == text)
        if ui.text(item1) != "12.5":
            raise StepFailed(f"record 1 shows item 1 as {ui.text(item1)!r}, typed 12.5")
        if ui.enabled(set_button):
            raise StepFailed("入力決定 is enabled after paging")
        for note in sorted(notes):
            log(f"      note: {note}")

    # (4b) undo and redo of a deleted point, from the keyboard
    def step_undo(self):
        ui = self.ui
        self.point_mode()
        self.page_to(2)
        second, third = self.placed[1][0], self.placed[2][0]
        wait_for("record 2 of 4 to show the second point", lambda: self.entry()[:2] == ((2, 4), second))
        # A click on データ削除 gives it the focus, so the keys go to the data, not a text box.
        ui.click_at(*ui.centre(self.control("cmdDataDel")))
        wait_for("record 2 of 3 to show the third point after データ削除",
                 lambda: self.entry()[:2] == ((2, 3), third))
        ui.xdotool("key", "ctrl+z")
        wait_for("Ctrl+Z to bring the second point back as record 2 of 4",
                 lambda: self.entry()[:3] == ((2, 4), second, self.placed[1][1]))
        ui.xdotool("key", "ctrl+y")
        wait_for("Ctrl+Y to delete it again", lambda: self.entry()[:2] == ((2, 3), third))
        ui.xdotool("key", "ctrl+z")
        wait_for("Ctrl+Z to bring it back once more", lambda: self.entry()[:2] == ((2, 4), second))
        self.check_points("after the undo", self.placed + [((0, 0), "", "")])

    # (5) the point list: one column per point, and a click that makes a point current
    def step_list(self):
        ui = self.ui
        find = by_role_and_name("menu item", "ﾎﾟｲﾝﾄﾃﾞｰﾀ一覧ｳｨﾝﾄﾞｳ(P)")
        ui.press(wait_for("the menu item ﾎﾟｲﾝﾄﾃﾞｰﾀ一覧ｳｨﾝﾄﾞｳ(P)", lambda: find(ui)))
        grid = wait_for("the point list's grid grdData", lambda: self.showing("grdData"))
        table = grid.queryTable()
        count = len(self.placed) + 1
        wait_for(f"{count} point columns", lambda: table.nColumns == count and table.nRows == 14)

        def cell(row, column):
            return ui.text(table.getAccessibleAt(row, column))
        (lat, lon), text, item = self.placed[0]
        expected = {(0, 0): long_form(lat), (1, 0): long_form(lon), (2, 0): text, (3, 0): item,
                    (0, 2): long_form(self.placed[2][0][0]), (2, count - 1): ""}
        for (row, column), value in expected.items():
            wait_for(f"row {row + 1} of point {column + 1} to read {value!r}", lambda: cell(row, column) == value)
        header = table.getColumnHeader(2)
        if header is not None and ui.text(header) != "ﾎﾟｲﾝﾄ3":
            raise StepFailed(f"point 3's column is headed {ui.text(header)!r}")

        # Point mode is on: a click on point 3's column shows it in the data entry window.
        self.page_to(1)
        ui.click_at(*ui.centre(table.getAccessibleAt(2, 2)))
        wait_for("point 3 in the data entry window", lambda: self.entry()[0] == (3, count))

        # Closed by the user (it stands over the main window's menu bar).
        ids = ui.xdotool("search", "--all", "--onlyvisible", "--pid", self.proc.pid, "--name", "ポイントデータ一覧").split()
        if len(ids) != 1:
            raise StepFailed(f"no single X window named ポイントデータ一覧: {ids}")
        # The window manager closes the active window on Alt+F4: make sure
        # that it is the point list and not the main window.
        ui.xdotool("windowactivate", "--sync", ids[0])
        wait_for("the point list to be the active window", lambda: ui.xdotool("getactivewindow").strip() == ids[0], 5)
        ui.xdotool("key", "alt+F4")
        wait_for("the point list to close", lambda: not self.showing("grdData"))
        self.alive()

    # (6) 名前を付けて保存 through the file dialog
    def step_save(self):
        path = os.path.join(self.workdir, SAVED_NAME)
        self.menu_item(["ﾌｧｲﾙ(F)", "名前を付けて保存(A)..."])
        self.file_dialog("名前を付けて保存", path, "保存")
        wait_for(f"{SAVED_NAME} to be written", lambda: os.path.exists(path))
        stem = SAVED_NAME.rsplit(".", 1)[0]
        wait_for(f"the main window's caption to read {stem}", lambda: stem in self.x_titles())
        self.saved = list(self.placed)

    # (7) end, start again, open the saved file with the 開く picture, find the points
    def step_reopen(self):
        self.step_quit()
        self.launch()
        self.step_select()
        ui = self.ui
        # A click, as a person gives it: the picture opens a modal dialog. On a
        # busy machine the window just shown may not take the first click yet
        # (the sanitized program, started a moment ago): a person clicks again
        # when nothing came up, and so does this step, at most twice more.
        def dialog_up():
            d = ui.find("CommDlg")
            return d if d is not None and ui.showing(d) else None
        for attempt in range(3):
            ui.click_at(*ui.centre(ui.need("ImgAllLoad")))
            try:
                wait_for("the file dialog after a click on the 開く picture", dialog_up, WAIT / 2)
                break
            except StepFailed:
                if attempt == 2:
                    raise
        self.file_dialog("TDXﾌｧｲﾙを開く", os.path.join(self.workdir, SAVED_NAME), "開く")
        stem = SAVED_NAME.rsplit(".", 1)[0]
        wait_for(f"the main window's caption to read {stem}", lambda: stem in self.x_titles())
        self.point_mode()
        self.check_points("opened again")

    def place_point_at_end(self, count):
        """In Point mode with `count` - 1 points shown: one more placed at the end by a click on
        the map and confirmed. Its position."""
        ui = self.ui
        ui.press(self.control("cmdDataNew"))  # データ追加: a blank record at the end
        wait_for(f"the blank record {count} of {count}", lambda: self.entry()[0] == (count, count))
        pic = ui.need("picBack")
        set_button = self.control("cmdDataSet")
        x, y, w, h = ui.extents(pic)
        before = self.entry()[1]
        ui.click_at(x + w // 2, y + h // 3)
        wait_for("入力決定 to be enabled by the click", lambda: ui.enabled(set_button))
        at = wait_for("the position row to show the clicked place", lambda: (
            lambda r: r if r != before else None)(self.entry()[1]))
        ui.press(set_button)
        wait_for(f"record {count + 1} of {count + 1}", lambda: self.entry()[0] == (count + 1, count + 1))
        return at

    # (8) a point not saved, the program killed, started again and the point restored
    def step_recover(self):
        marker = os.path.join(self.app_env["XDG_STATE_HOME"], "tundrix", "recovery", "unsaved-changes")
        at = self.place_point_at_end(len(self.placed) + 1)
        self.placed.append((at, "", ""))
        wait_for("the point to be kept in a recovery file", lambda: os.path.exists(marker), RECOVERY_WAIT)

        os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait(5)
        self.launch()
        self.step_select()
        find = by_role_and_name("push button", "はい(Y)")
        yes = wait_for("the offer to open the recovery file", lambda: (
            lambda a: a if a is not None and self.ui.showing(a) else None)(find(self.ui)))
        self.ui.press(yes)
        # Kept from the saved project: its name follows, "復元データ (survey.tdx)".
        wait_for(f"the caption 復元データ ({SAVED_NAME})", lambda: f"復元データ ({SAVED_NAME})" in self.x_titles())
        self.point_mode()
        self.check_points("restored")

    # Contour lines from the dialog: three points of item 1 values 0, 10 and
    # 20 placed at the end of the points, a run at 5 and its lines output.
    def step_contour(self):
        ui = self.ui
        ui.press(ui.need("ImgPoint"))
        cmd = ui.need("frmCmd")
        wait_for("the data entry window to read ﾎﾟｲﾝﾄ設置モード",
                 lambda: "ﾎﾟｲﾝﾄ設置モード" in ui.x_windows()[0].values())
        set_button = ui.need("cmdDataSet", cmd)
        item1 = ui.need("txtPData(0)", cmd)
        page_label = ui.need("lblPage", cmd)
        pic = ui.need("picBack")

        def page():
            m = re.search(r"(\d+)\s*/\s*(\d+)", ui.text(page_label))
            return (int(m.group(1)), int(m.group(2))) if m else None

        # A blank point at the end, by a click as a person would: pressed
        # through the accessibility bus instead, the next click on the map is
        # lost (the map takes only the second).
        ui.click_at(*ui.centre(ui.need("cmdDataNew", cmd)))
        wait_for("a blank last point", lambda: page() is not None and page()[0] == page()[1])
        readout = ui.need("lblCurPrint", cmd)
        x, y, w, h = ui.extents(pic)
        for value, (fx, fy) in (("0", (0.45, 0.3)), ("10", (0.75, 0.55)), ("20", (0.4, 0.75))):
            before = page()
            # The pointer goes there first; the click once the read-out follows it.
            px, py = x + int(w * fx), y + int(h * fy)
            shown = ui.text(readout)
            ui.xdotool("mousemove", "--sync", px + 3, py + 3)
            ui.xdotool("mousemove", "--sync", px, py)
            wait_for(f"the pointer read-out to follow the mouse (value {value})", lambda: ui.text(readout) != shown)
            ui.xdotool("click", 1)
            wait_for(f"入力決定 to be enabled by the click for value {value}", lambda: ui.enabled(set_button))
            ui.click_at(*ui.centre(item1))
            wait_for("txtPData(0) to have the focus", lambda: ui.focused(item1))
            ui.type(value)
            ui.press(set_button)
            wait_for(f"the next blank point after confirming value {value}",
                     lambda: page() == (before[0] + 1, before[1] + 1))

        menu_item = wait_for("the menu item 等値ﾗｲﾝ作成(E)", lambda: by_role_and_name("menu item", "等値ﾗｲﾝ作成(E)")(ui))
        ui.press(menu_item)
        dialog = wait_for("the contour dialog 等値線作成", lambda: self.showing("frmMakeLine"))
        combo = ui.need("cmbListName", dialog)
        value_box = ui.need("txtListValue", dialog)
        run_button = ui.need("cmdOk", dialog)
        output_button = ui.need("cmdMake", dialog)
        log_label = ui.need("lblresult", dialog)
        if ui.enabled(output_button):
            raise StepFailed("ライン出力 is enabled before a run")

        def messages():
            return [line for line in ui.text(log_label).splitlines() if line.strip() and line != "実行結果"]

        # The first item, chosen from the keyboard; the grid then lists the points.
        combo.queryComponent().grabFocus()
        wait_for("the item list to have the focus", lambda: ui.focused(combo))
        ui.xdotool("key", "Down")
        ui.click_at(*ui.centre(value_box))
        wait_for("txtListValue to have the focus", lambda: ui.focused(value_box))
        ui.type("5")
        ui.press(run_button)
        log_after_run = wait_for("the run's messages up to 接続ライン数",
                                 lambda: (lambda m: m if any(x.startswith("接続ライン数") for x in m) else None)(messages()))
        counts = {}
        for line in log_after_run:
            m = re.match(r"(検索ﾎﾟｲﾝﾄ数|評価ﾎﾟｲﾝﾄ数|接続ライン数) (\d+)$", line)
            if m:
                counts[m.group(1)] = int(m.group(2))
        if len(counts) != 3 or counts["評価ﾎﾟｲﾝﾄ数"] < 3 or counts["接続ライン数"] < 1:
            raise StepFailed(f"the run's log reads {log_after_run}")
        wait_for("ライン出力 to be enabled by the run", lambda: ui.enabled(output_button))

        ui.press(output_button)
        made = wait_for("作成ライン数 in the log", lambda: next(
            (int(m.group(1)) for m in (re.match(r"作成ライン数 (\d+)$", line) for line in messages()) if m), None))
        if made < 1:
            raise StepFailed(f"ライン出力 made {made} lines")
        if ui.enabled(output_button):
            raise StepFailed("ライン出力 stays enabled after the output")
        log(f"      {' / '.join(messages())}")

        ui.press(ui.need("cmdCan", dialog))
        wait_for("the contour dialog to close", lambda: not self.showing("frmMakeLine"))

        # In Line mode the last line made is the current one, described by item and value.
        ui.press(ui.need("ImgLine"))
        wait_for("the data entry window to read ライン設置モード",
                 lambda: "ライン設置モード" in ui.x_windows()[0].values())
        description = ui.need("txtPointName", cmd)
        wait_for("the current line to be the contour line (its description ending in :5)",
                 lambda: ui.text(description).endswith(":5"))

    # A project file on the command line, then a second start with another
    # file: the running program opens it, keeping its unsaved point first.
    def step_handoff(self):
        # The contour step left its points and lines unsaved.
        self.step_quit(unsaved="contour" in self.steps_run)
        # A path relative to the folder the program starts in.
        self.launch([SAVED_NAME], cwd=self.workdir)
        self.step_select()
        stem = SAVED_NAME.rsplit(".", 1)[0]
        wait_for(f"the main window's caption to read {stem}", lambda: stem in self.x_titles())
        self.point_mode()
        self.check_points("named on the command line", self.saved)

        # A point not saved; then the main window minimised.
        placed_at = time.time()
        self.place_point_at_end(len(self.saved) + 1)
        ui = self.ui
        titles, _ = ui.x_windows()
        main = next((w for w, t in titles.items() if t == stem), None)
        if main is None:
            raise StepFailed(f"no X window named {stem}: {sorted(titles.values())}")
        ui.xdotool("windowminimize", main)
        wait_for("the main window to be minimised", lambda: main not in ui.x_windows()[1], 5)
        wait_for("the data entry window to hide with it", lambda: not any(
            t.endswith("モード") for w, t in ui.x_windows()[0].items() if w in ui.x_windows()[1]), 5)

        # The second start ends by itself at once, without a window.
        handed = os.path.join(self.workdir, HANDED_NAME)
        shutil.copyfile(os.path.join(self.workdir, SAVED_NAME), handed)
        second = self.procs.start("tundrix-second", [self.program, handed], self.app_env)
        try:
            status = second.wait(HAND_OFF_WAIT)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"the second start did not end within {HAND_OFF_WAIT:.0f} s")
        if status != 0:
            raise StepFailed(f"the second start ended with status {status}: {self.procs.log_of('tundrix-second')}")

        # The running program opened the file and came back with its tool windows.
        handed_stem = HANDED_NAME.rsplit(".", 1)[0]
        wait_for(f"the main window's caption to read {handed_stem}", lambda: handed_stem in self.x_titles())

        def shown(predicate):
            titles, visible = ui.x_windows()
            return any(predicate(t) for w, t in titles.items() if w in visible)
        wait_for("the main window to be shown again", lambda: shown(lambda t: t == handed_stem), 5)
        wait_for("the data entry window to be back", lambda: shown(lambda t: t.endswith("モード")), 5)
        self.alive()

        # The unsaved point was kept in a recovery file before the file replaced it.
        folder = os.path.join(self.app_env["XDG_STATE_HOME"], "tundrix", "recovery")
        header = f"Tundrix Ver1.1,0,{len(self.saved) + 1},0"

        def kept():
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                if name.endswith(".tdx") and os.path.getmtime(path) >= placed_at - 1:
                    with open(path, "rb") as f:
                        if f.readline().strip().decode("ascii", "replace") == header:
                            return True
            return False
        wait_for(f"a recovery file of {len(self.saved) + 1} points written after the point", kept, 2)
        self.check_points("handed over by a second start", self.saved)

    def save_question(self):
        """The question 変更を保存しますか？ while it shows, else None."""
        question = self.ui.find("saveQuestion")
        return question if question is not None and self.ui.showing(question) else None

    def answer_save_question(self, question, answer):
        button = wait_for(f"its button {answer}", lambda: next(
            (a for a in self.ui.walk(question) if a.getRoleName() == "push button" and a.name == answer), None))
        self.ui.press(button)
        # いいえ may end the program before the question is seen to close.
        wait_for("the question to close", lambda: self.proc.poll() is not None or self.save_question() is None)

    # the end: 終了(&X) ends the program. `unsaved`: True when there are
    # changes not saved, so that it must ask; キャンセル then keeps the program
    # as it was and いいえ ends it. Otherwise it must end without a word.
    def step_quit(self, unsaved=False):
        ui = self.ui
        item = ui.find("mnuExit", fallback=FALLBACKS["mnuExit"])
        if item is None:
            raise StepFailed("no 終了(X) menu item")
        if not unsaved:
            ui.press(item)
        else:
            # Through the menu with the mouse, as a person would: pressed over
            # the accessibility bus, the item would wait for the question's
            # answer before it replies.
            self.menu_item(["ﾌｧｲﾙ(F)", "終了(X)"])
            question = wait_for("the question 変更を保存しますか？", self.save_question)
            if question.name != "変更を保存しますか？":
                raise StepFailed(f"the question reads {question.name!r}")
            self.answer_save_question(question, "キャンセル")
            time.sleep(STAY)
            self.alive()
            if not any(t.endswith("モード") for t in ui.x_windows()[0].values()):
                raise StepFailed("the data entry window went with キャンセル")
            self.menu_item(["ﾌｧｲﾙ(F)", "終了(X)"])
            self.answer_save_question(wait_for("the question again", self.save_question), "いいえ(N)")
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            if self.save_question() is not None:
                raise StepFailed("終了(X) asked to save although nothing was changed")
            raise StepFailed("tundrix did not end within 10 s of 終了(X)")


STEP_TITLES = {
    "select": "1 choose 札幌 in the selection window and confirm",
    "windows": "2 the main, map, data entry and display-range windows appear",
    "minimise": "3 minimise the main window and restore it",
    "points": "4 two points by clicks on picBack and one typed, each confirmed",
    "undo": "4b the second point deleted, Ctrl+Z brings it back in its place, Ctrl+Y deletes it again",
    "list": "5 the point list shows the points; a click on a column shows that point",
    "save": "6 名前を付けて保存 through the file dialog",
    "reopen": "7 end, start again, open the file with the 開く picture: the same points",
    "recover": "8 a point not saved, SIGKILL, start again: the recovery file restores it",
    "contour": "contour lines: three points, a run from the contour dialog and its lines output",
    "handoff": "終了 with unsaved changes asks (キャンセル keeps the program, いいえ ends it); start with a "
               "project file; a second start with another file hands it over and ends",
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("bin_dir", help="folder holding tundrix and its terrain sheets")
    parser.add_argument("--steps", default=os.environ.get("TUNDRIX_E2E_STEPS", ",".join(DEFAULT_STEPS)),
                        help="comma-separated steps to run, in order, from: " + ",".join(ALL_STEPS))
    parser.add_argument("--keep", action="store_true", help="keep the work folder (logs, lock file)")
    args = parser.parse_args()
    steps = [s for s in args.steps.split(",") if s]
    for s in steps:
        if s not in ALL_STEPS:
            parser.error(f"unknown step {s}")
        if s in NEEDS and NEEDS[s] not in steps[:steps.index(s)]:
            parser.error(f"step {s} needs step {NEEDS[s]} before it")
    strict = os.environ.get("TUNDRIX_E2E_STRICT") == "1"

    program = os.path.abspath(os.path.join(args.bin_dir, "tundrix"))
    if not os.access(program, os.X_OK):
        log(f"FAIL: no program {program}")
        return 1
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        log("SKIP: no session bus (run this through run_e2e.sh, which starts one)")
        return SKIP
    import importlib.util
    if importlib.util.find_spec("pyatspi") is None:
        log("SKIP: python3-pyatspi is not installed (scripts/install-deps test)")
        return SKIP

    _libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    began = time.monotonic()
    workdir = tempfile.mkdtemp(prefix="tundrix-e2e-")
    procs = Processes(workdir)
    env = dict(os.environ)
    for k in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(k, None)
    runtime = os.path.join(workdir, "runtime")
    os.mkdir(runtime, 0o700)
    # A private TMPDIR also keeps the program's one-instance lock apart from
    # any tundrix the user is running.
    env.update({"XDG_RUNTIME_DIR": runtime, "TMPDIR": workdir, "LC_ALL": "C.UTF-8"})
    # The program's recovery files go to the work folder, never the user's.
    state_home = os.path.join(workdir, "state")
    os.mkdir(state_home, 0o700)

    # A hard limit, whatever hangs.
    def overtime(signum, frame):
        raise StepFailed("the whole test took longer than 100 s")

    def terminated(signum, frame):
        raise StepFailed("terminated")
    signal.signal(signal.SIGALRM, overtime)
    signal.signal(signal.SIGTERM, terminated)
    signal.alarm(100)

    status = 0
    app = None
    try:
        try:
            start_desktop(procs, env)
        except StepFailed as e:
            log(f"SKIP: the test desktop did not come up: {e}")
            return SKIP
        app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_STATE_HOME=state_home,
                       XDG_CONFIG_HOME=os.path.join(workdir, "config"))
        os.environ.update({k: env[k] for k in ("DISPLAY", "XDG_RUNTIME_DIR")})
        import pyatspi  # only now: it connects to the accessibility bus started above
        run = Run(procs, pyatspi, env, app_env, program, workdir)
        app = run
        run.launch()

        for name in steps + ["quit"]:
            title = STEP_TITLES.get(name, "end the program with 終了(X)")
            t0 = time.monotonic()
            try:
                run.alive()
                run.steps_run.append(name)
                getattr(run, "step_" + name)()
                log(f"ok    {title} ({time.monotonic() - t0:.1f} s)")
                shots = os.environ.get("TUNDRIX_E2E_SHOTS")
                if shots and name != "quit":  # a picture of the screen after each step, to look at
                    os.makedirs(shots, exist_ok=True)
                    subprocess.run(["import", "-window", "root", os.path.join(shots, f"{name}.png")],
                                   env=env, capture_output=True)
            except StepFailed as e:
                if name in KNOWN_FAULTS and not strict:
                    log(f"XFAIL {title}: {e}")
                    log(f"      expected: known fault, being mended: {KNOWN_FAULTS[name]}")
                    rest = steps[steps.index(name) + 1:]
                    if rest:
                        log(f"      not run after it: {', '.join(rest)}")
                    break
                log(f"FAIL  {title}: {e}")
                try:
                    run.ui.dump(os.path.join(workdir, "tree.txt"))
                    log("      the accessibility tree at the failure: tree.txt in the work folder")
                except Exception:
                    pass
                status = 1
                break
            else:
                if name in KNOWN_FAULTS:
                    log(f"      note: passed although marked as a known fault; drop it from KNOWN_FAULTS")
    except StepFailed as e:
        log(f"FAIL  {e}")
        status = 1
    finally:
        signal.alarm(0)
        if status and app is not None:
            out = app.logs()
            if out:
                log("tundrix said:\n" + out)
        procs.stop_all()
        if args.keep or status:
            log(f"work folder kept: {workdir}")
        else:
            shutil.rmtree(workdir, ignore_errors=True)
        log(f"took {time.monotonic() - began:.1f} s")
    return status


if __name__ == "__main__":
    sys.exit(main())
