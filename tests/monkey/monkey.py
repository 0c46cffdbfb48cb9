#!/usr/bin/python3
"""Monkey run of the real tundrix program.

Starts the program as the end-to-end test does (Xvfb, openbox, the
accessibility bus; e2e_editing.py lends its desktop and its helpers) with a
small project file on its command line, chooses 札幌 in the selection window
(the file then opens), and then, for the given time, sends random clicks,
double clicks, drags, wheel turns and keys, each to a random place of a
random window of the program that is on the screen (menus, dialogs and
message boxes included). Every event goes to the event log first, so that a
run replays from its log (--replay). At the end the program must still be
running and answer over the accessibility bus, every recovery file it wrote
must read back with tundrix-tool check, and so must a project file saved
through ﾌｧｲﾙ → 名前を付けて保存; then 終了 must end it cleanly.

The program runs in a sandbox (bwrap): the whole file system read-only but a
folder of its own (home, TMPDIR, recovery files), so that random clicks in a
file dialog can neither delete nor overwrite anything else. It prints to no
printer (CUPS_SERVER names no server) and reaches no network (a network
namespace of its own: no tile server, gpsd or database is asked). When it
ends by itself without a fault (終了 chosen at random, for one), it is started
again and the run goes on.

A fault is: the program ending with a status other than 0 or by a signal, a
sanitizer report in its output, no answer over the accessibility bus, or data
that does not read back. The run folder is then kept, with the event log, the
seed and the program's output; `scripts/monkey --replay RUN/events.log` sends
the same events again.

A hang is described in hang.txt (whether the program works or waits, and
every thread's stack); a hang of KNOWN_HANGS is an expected failure.

Run it through scripts/monkey, which builds the sanitized program and starts
a private session bus. Exit status: 0 no fault (or a known one), 1 a fault,
77 skipped.
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_editing as e2e  # noqa: E402
from e2e_editing import StepFailed, log, wait_for  # noqa: E402

SANITIZER_REPORT = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                              r"AddressSanitizer:DEADLYSIGNAL|UndefinedBehaviorSanitizer")
# Faults known and not mended yet: a hang whose main thread's stack holds the
# key is reported as an expected failure (the run ends there, with status 0
# and its folder kept) unless TUNDRIX_MONKEY_STRICT=1.
KNOWN_HANGS = {
    "QMimeDatabase::mimeTypeForFile": "the file dialog, shown a folder such as /proc or one with a named pipe, "
                                      "reads its files to find their types on the main thread, and a read "
                                      "that waits for ever stops the program",
}
ANSWER_EVERY = 15.0    # seconds between checks that the program answers
ANSWER_WAIT = 30.0
WINDOWS_EVERY = 1.0     # how long it may take to answer
SAVED_NAME = "monkey.tdx"
START_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "files", "example.tdx")
START_NAME = "start.tdx"

# Keys, with their weights: moving about and confirming most, then the
# program's shortcuts and menus, then whole typed strings.
KEYS = [
    ("Return", 6), ("Escape", 4), ("Tab", 6), ("shift+Tab", 2), ("Up", 3), ("Down", 3), ("Left", 3),
    ("Right", 3), ("Page_Up", 2), ("Page_Down", 2), ("Home", 1), ("End", 1), ("Delete", 3),
    ("BackSpace", 3), ("space", 3), ("F1", 1), ("ctrl+p", 1), ("ctrl+s", 1), ("ctrl+o", 1),
    ("ctrl+n", 1), ("ctrl+a", 1), ("ctrl+c", 1), ("ctrl+v", 1), ("ctrl+z", 1), ("alt+f", 1),
    ("alt+e", 1), ("alt+v", 1), ("alt+h", 1), ("alt+d", 1), ("alt+t", 1),
]
TEXTS = ["0", "1", "9", "43", "141", "59.9", "60", "-1", "12.5", "99999999999", "1e308", "abc", "札幌",
         "ﾎﾟｲﾝﾄ", ",", "\"", " ", "00000"]
ACTIONS = [("click", 40), ("doubleclick", 6), ("rightclick", 4), ("drag", 10), ("middledrag", 3),
           ("wheel", 8), ("key", 20), ("type", 9)]


def pick(rng, weighted):
    names = [n for n, _ in weighted]
    return rng.choices(names, weights=[w for _, w in weighted])[0]


def coarse(title):
    """A window's title without its numbers: the map window's caption names its range."""
    return re.sub(r"[0-9.]+", "#", title)


OPENBOX_RC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "openbox-rc.xml")


class MonkeyProcesses(e2e.Processes):
    """The end-to-end test's processes, with openbox given the monkey's own configuration."""

    def start(self, name, argv, env, pass_fds=(), cwd=None):
        if name == "openbox":
            argv = [*argv, "--config-file", OPENBOX_RC]
        return super().start(name, argv, env, pass_fds, cwd)


class Monkey(e2e.Run):
    def __init__(self, procs, pyatspi, env, app_env, program, workdir, sandbox):
        super().__init__(procs, pyatspi, env, app_env, program, workdir)
        self.sandbox = sandbox
        self.start_file = os.path.join(sandbox, START_NAME)
        shutil.copyfile(START_FILE, self.start_file)
        self.pid = None  # the program's own process, inside the sandbox
        self.ended = []  # (status, log name) of the starts that ended by themselves

    # -- the program, in its sandbox ------------------------------------------------
    def launch(self, args=(), cwd=None):
        self.starts += 1
        name = "tundrix" if self.starts == 1 else f"tundrix-{self.starts}"
        r, w = os.pipe()
        argv = ["bwrap", "--die-with-parent", "--unshare-net", "--ro-bind", "/", "/", "--dev", "/dev", "--tmpfs", "/dev/shm",
                "--proc", "/proc", "--bind", self.sandbox, self.sandbox, "--chdir", self.sandbox,
                "--info-fd", str(w), self.program, *args]
        self.proc = self.procs.start(name, argv, self.app_env, pass_fds=(w,))
        os.close(w)
        info = b""
        while chunk := os.read(r, 4096):
            info += chunk
            try:
                self.pid = json.loads(info)["child-pid"]
                break
            except ValueError:
                continue
        os.close(r)
        if self.pid is None:
            raise StepFailed("the sandbox did not start tundrix:\n" + self.procs.log_of(name))
        self.log_name = name
        self.ui = e2e.Ui(self.pyatspi, self.env, self.pid)
        self.controls = {}
        wait_for("tundrix on the accessibility bus",
                 lambda: self.proc.poll() is not None or self.ui.app() is not None, e2e.START_WAIT)
        if self.proc.poll() is not None:
            raise StepFailed(f"tundrix ended at its start (status {self.proc.returncode})")

    def output(self):
        return self.procs.log_of(self.log_name)

    def fault_in_output(self):
        names = ["tundrix"] + [f"tundrix-{n}" for n in range(2, self.starts + 1)]
        for n in names:
            m = SANITIZER_REPORT.search(self.procs.log_of(n))
            if m:
                return f"a sanitizer report in the output of {n}: {m.group(0)}"
        return None

    def start_and_select(self):
        # With a project file on the command line, so that there are lines,
        # points and texts to page through, edit, list and draw.
        self.launch([self.start_file])
        self.step_select()

    # -- the program's windows on the screen -----------------------------------
    def visible_windows(self):
        """[(title, x, y, width, height, X window id)] of the program's windows on the screen."""
        # One xdotool for all: the geometry of each window (six lines of
        # KEY=VALUE, WINDOW= first), then the name of each, a line each.
        out = self.ui.xdotool("search", "--all", "--onlyvisible", "--pid", self.pid, "",
                              "getwindowgeometry", "--shell", "%@", "getwindowname", "%@").split("\n")
        blocks = []
        while len(out) >= 6 and out[0].startswith("WINDOW="):
            blocks.append(dict(line.split("=", 1) for line in out[:6] if "=" in line))
            out = out[6:]
        found = []
        for g, name in zip(blocks, out):
            try:
                x, y, w, h = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            except (KeyError, ValueError):
                continue
            if w > 1 and h > 1:
                found.append((name, x, y, w, h, g["WINDOW"]))
        return found

    def find_window(self, event, windows):
        for key in (lambda t: t == event["win"], lambda t: coarse(t) == coarse(event["win"])):
            for win in windows:
                if key(win[0]):
                    return win
        return None

    # -- events -----------------------------------------------------------------
    def make_event(self, rng, windows):
        title, _, _, w, h, _ = rng.choice(windows)
        act = pick(rng, ACTIONS)
        e = {"act": act, "win": title, "x": rng.randrange(w), "y": rng.randrange(h),
             "pause": round(rng.uniform(0.02, 0.25), 3)}
        if act in ("drag", "middledrag"):
            e["x2"], e["y2"] = rng.randrange(w), rng.randrange(h)
        elif act == "wheel":
            e["button"] = rng.choice([4, 5])
            e["turns"] = rng.randint(1, 4)
            e["ctrl"] = rng.random() < 0.2
        elif act == "key":
            e["key"] = pick(rng, KEYS)
        elif act == "type":
            e["text"] = rng.choice(TEXTS)
        return e

    def send(self, e, win):
        """Sends event e to the window win (title, x, y, width, height); keys go where the focus is."""
        x0, y0 = win[1], win[2]
        x = x0 + min(e.get("x", 0), win[3] - 1)
        y = y0 + min(e.get("y", 0), win[4] - 1)
        xd = self.ui.xdotool
        act = e["act"]
        if act in ("key", "type"):
            if act == "key":
                xd("key", "--clearmodifiers", e["key"])
            else:
                xd("type", "--delay", 20, e["text"])
            return
        # One xdotool for the whole event: its commands chained.
        cmd = ["mousemove", "--sync", x, y]
        if act == "click":
            cmd += ["click", 1]
        elif act == "doubleclick":
            cmd += ["click", "--repeat", 2, "--delay", 60, 1]
        elif act == "rightclick":
            cmd += ["click", 3]
        elif act in ("drag", "middledrag"):
            button = 1 if act == "drag" else 2
            x2 = x0 + min(e["x2"], win[3] - 1)
            y2 = y0 + min(e["y2"], win[4] - 1)
            cmd += ["mousedown", button]
            for i in range(1, 5):
                cmd += ["mousemove", x + (x2 - x) * i // 4, y + (y2 - y) * i // 4, "sleep", 0.03]
            cmd += ["mouseup", button]
        elif act == "wheel":
            if e.get("ctrl"):
                cmd += ["keydown", "ctrl"]
            cmd += ["click", "--repeat", e["turns"], "--delay", 30, e["button"]]
            if e.get("ctrl"):
                cmd += ["keyup", "ctrl"]
        xd(*cmd)

    # -- checks -----------------------------------------------------------------
    def answers(self):
        """True when the program answers over the accessibility bus within ANSWER_WAIT."""
        deadline = time.monotonic() + ANSWER_WAIT
        while time.monotonic() < deadline:
            try:
                app = self.ui.app()
                if app is not None and app.childCount >= 0 and len(self.ui.windows()) > 0:
                    return True
            except Exception:
                pass
            if self.proc.poll() is not None:
                return False
            time.sleep(0.5)
        return False

    def describe_hang(self, path):
        """Writes what the program is doing while it gives no answer: whether it
        works (processor time over 5 s) or waits, and every thread's stack (gdb)."""
        def cpu():
            with open(f"/proc/{self.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return fields[0], int(fields[11]) + int(fields[12])
        try:
            state0, t0 = cpu()
            time.sleep(5)
            state1, t1 = cpu()
            summary = f"state {state0} then {state1}; {t1 - t0} clock ticks of processor time in 5 s"
        except (OSError, IndexError, ValueError) as e:
            summary = f"no process state: {e}"
        stacks = ""
        if shutil.which("gdb"):
            r = subprocess.run(["gdb", "-p", str(self.pid), "-batch", "-ex", "thread apply all bt 30"],
                               capture_output=True, text=True, timeout=120)
            stacks = r.stdout + r.stderr
        with open(path, "w", encoding="utf-8") as f:
            f.write(summary + "\n\n" + stacks)
        return summary

    def ended_cleanly(self):
        """After the program ended by itself: None when that was a clean end, else the fault."""
        status = self.proc.returncode
        fault = self.fault_in_output()
        if fault:
            return fault
        if status != 0:
            return f"tundrix ended with status {status}"
        return None


# ---------------------------------------------------------------------------
# The run.

class EventLog:
    def __init__(self, path, header):
        self.f = open(path, "w", encoding="utf-8")
        self.f.write(json.dumps(header, ensure_ascii=False) + "\n")
        self.f.flush()

    def write(self, event):
        self.f.write(json.dumps(event, ensure_ascii=False) + "\n")
        self.f.flush()

    def close(self):
        self.f.close()


def read_events(path):
    with open(path, encoding="utf-8") as f:
        lines = [json.loads(line) for line in f if line.strip()]
    return lines[0], lines[1:]


class KnownFault(Exception):
    pass


def known_hang(stacks):
    """The known fault whose key the main thread's stack holds, or None."""
    main = stacks.split("\nThread 1 ", 1)[-1]
    return next((why for key, why in KNOWN_HANGS.items() if key in main), None)


def no_answer(run):
    """The program gives no answer: raises the fault, with what it is doing in hang.txt."""
    hang = os.path.join(run.workdir, "hang.txt")
    what = run.describe_hang(hang)
    with open(hang, encoding="utf-8") as f:
        known = known_hang(f.read())
    if known and os.environ.get("TUNDRIX_MONKEY_STRICT") != "1":
        raise KnownFault(f"tundrix no longer answers: {what}; a known fault: {known}")
    raise StepFailed(f"tundrix no longer answers over the accessibility bus ({ANSWER_WAIT:.0f} s): {what}; "
                     "its threads' stacks in hang.txt")


def drive(run, rng, seconds, replay, events_log, counts):
    """Sends events until the time is up (or the replayed events run out). Returns a fault or None."""
    began = time.monotonic()
    last_answer = last_said = began
    sent = 0
    windows, windows_at = [], 0.0
    replay_iter = iter(replay) if replay is not None else None
    while True:
        if replay_iter is None and time.monotonic() - began >= seconds:
            break
        if run.proc.poll() is not None:
            fault = run.ended_cleanly()
            if fault:
                return fault
            log(f"      tundrix ended by itself (status 0) after {sent} events; started again")
            events_log.write({"act": "restart"})
            run.ended.append(run.log_name)
            run.start_and_select()
            continue
        if time.monotonic() - last_answer >= ANSWER_EVERY:
            if not run.answers():
                if run.proc.poll() is not None:
                    continue  # it ended meanwhile: looked at above
                no_answer(run)
            last_answer = time.monotonic()
            if last_answer - last_said >= 60:
                log(f"      {last_answer - began:.0f} s: {sent} events, the program answers")
                last_said = last_answer
        # The windows are looked up again at most every WINDOWS_EVERY seconds:
        # the look-up takes longer than most events.
        if time.monotonic() - windows_at >= WINDOWS_EVERY or not windows:
            try:
                windows = run.visible_windows()
            except Exception:
                windows = []
            windows_at = time.monotonic()
        if replay_iter is not None:
            e = next(replay_iter, None)
            if e is None:
                break
            if e["act"] == "restart":
                continue  # the restart itself happens when the program ends, above
            win = run.find_window(e, windows)
            if win is None and e["act"] not in ("key", "type"):
                log(f"      replay: no window {e['win']!r} on the screen; event passed over")
                continue
            win = win or ("", 0, 0, 1, 1, "")
            events_log.write(e)  # what this run sent: a replay of a replay sends the same
        else:
            if not windows:
                time.sleep(0.2)
                continue
            e = run.make_event(rng, windows)
            win = run.find_window(e, windows)
            events_log.write(e)
        counts[coarse(win[0])] = counts.get(coarse(win[0]), 0) + 1
        try:
            run.send(e, win)
        except Exception as ex:  # a window went away under the pointer: the next event goes on
            log(f"      event not sent completely: {ex}")
        sent += 1
        time.sleep(e["pause"])
    log(f"      {sent} events sent in {time.monotonic() - began:.0f} s")
    return None


# The buttons that close a dialog without doing anything more, best first.
CLOSING_BUTTONS = re.compile(r"^(キャンセル|ｷｬﾝｾﾙ|Cancel|閉じる|Close|いいえ|No|OK)(\(.\))?$")


def close_dialogs(run):
    """Brings the program back to its main windows: closes the dialogs the monkey left open
    (an open menu goes with Escape), then brings the main window to the front."""
    ui = run.ui
    a = run.pyatspi
    for _ in range(3):
        ui.xdotool("key", "--clearmodifiers", "Escape")
        time.sleep(0.3)
    for _ in range(12):
        if run.showing("frmStart"):
            run.step_select_again()
            continue
        stray = []
        for w in ui.windows():
            try:
                if w is not None and ui.showing(w) and w.getRole() in (a.ROLE_DIALOG, a.ROLE_ALERT,
                                                                       a.ROLE_FILE_CHOOSER):
                    stray.append(w)
            except Exception:
                continue
        if not stray:
            break
        for w in stray:
            buttons = [acc for acc in ui.walk(w) if acc.getRoleName() == "push button"
                       and CLOSING_BUTTONS.match(acc.name or "") and ui.enabled(acc)]
            buttons.sort(key=lambda acc: CLOSING_BUTTONS.pattern.index(CLOSING_BUTTONS.match(acc.name).group(1)))
            if buttons:
                log(f"      closing {w.name!r} with {buttons[0].name}")
                ui.press(buttons[0])
            else:
                log(f"      closing {w.name!r} with Escape")
                ui.xdotool("key", "--clearmodifiers", "Escape")
            time.sleep(0.5)
    else:
        raise StepFailed("the dialogs the monkey opened would not close")
    # The main window: the frame with the menu bar (its caption names the file).
    main = wait_for("the main window", lambda: next(
        (w for w in ui.windows() if w is not None and w.getRole() == a.ROLE_FRAME
         and any(c is not None and c.getRole() == a.ROLE_MENU_BAR for c in w)), None))
    for title, *_, wid in run.visible_windows():
        if title == main.name:
            ui.xdotool("windowactivate", "--sync", wid)
            break


def select_again(self):
    """The selection window shown again (地形ﾃﾞｰﾀ再選択): 札幌 chosen, confirmed."""
    ui = self.ui
    start = wait_for("the selection window", lambda: self.showing("frmStart"))
    command1 = ui.need("Command1", start)
    x, y, _, _ = ui.extents(start)
    for _ in range(2):
        if ui.enabled(command1):
            break
        ui.click_at(x + 112, y + 152)  # 札幌, as the end-to-end test picks it
        time.sleep(0.5)
    ui.press(command1)
    wait_for("the selection window to close", lambda: not self.showing("frmStart"))


Monkey.step_select_again = select_again


def read_back(run, tool, folder):
    """Every project file in folder (recursively) read by tundrix-tool check; the faults."""
    faults = []
    checked = 0
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".tdx"):
                path = os.path.join(root, name)
                r = subprocess.run([tool, "check", path], capture_output=True, text=True)
                checked += 1
                if r.returncode != 0:
                    faults.append(f"{path}: status {r.returncode}\n{r.stdout}{r.stderr}")
    return checked, faults


def finish(run, tool):
    """The end: the program answers, its data reads back, and it ends cleanly."""
    if not run.answers():
        if run.proc.poll() is not None:
            raise StepFailed(run.ended_cleanly() or "tundrix ended before the end of the run")
        no_answer(run)
    close_dialogs(run)
    # Kept data: the recovery files written during the run.
    state = os.path.join(run.app_env["XDG_STATE_HOME"], "tundrix", "recovery")
    checked, faults = read_back(run, tool, state)
    if faults:
        raise StepFailed("a recovery file does not read back:\n" + "\n".join(faults))
    log(f"      {checked} recovery file(s) read back")
    # The data set as it is now, saved through the menu.
    path = os.path.join(run.sandbox, SAVED_NAME)
    if os.path.exists(path):
        os.remove(path)
    for attempt in range(3):
        try:
            run.menu_item(["ﾌｧｲﾙ(F)", "名前を付けて保存(A)..."])
            break
        except StepFailed:
            if attempt == 2:
                raise
            log("      the menu did not open: Escape, and again")
            for _ in range(2):
                run.ui.xdotool("key", "--clearmodifiers", "Escape")
                time.sleep(0.3)
    run.file_dialog("名前を付けて保存", path, "保存")
    wait_for(f"{SAVED_NAME} to be written", lambda: os.path.exists(path))
    r = subprocess.run([tool, "check", path], capture_output=True, text=True)
    if r.returncode != 0:
        raise StepFailed(f"the saved {SAVED_NAME} does not read back (status {r.returncode}):\n{r.stdout}{r.stderr}")
    log(f"      saved through the menu and read back: {r.stdout.strip().splitlines()[0] if r.stdout else ''}")
    run.step_quit()
    fault = run.ended_cleanly()
    if fault:
        raise StepFailed(fault)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("bin_dir", help="folder holding tundrix, tundrix-tool and the terrain sheets")
    parser.add_argument("seconds", nargs="?", type=float, default=120, help="how long to send events")
    parser.add_argument("--seed", type=int, help="the random seed (default: from the clock)")
    parser.add_argument("--replay", metavar="LOG", help="send the events of an earlier run's events.log")
    parser.add_argument("--out", help="folder for the run folders (default: the system's temporary folder)")
    parser.add_argument("--keep", action="store_true", help="keep the run folder also when no fault is found")
    args = parser.parse_args()

    program = os.path.abspath(os.path.join(args.bin_dir, "tundrix"))
    tool = os.path.abspath(os.path.join(args.bin_dir, "tundrix-tool"))
    for p in (program, tool):
        if not os.access(p, os.X_OK):
            log(f"FAIL: no program {p}")
            return 1
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        log("SKIP: no session bus (run this through scripts/monkey, which starts one)")
        return e2e.SKIP

    replay = None
    if args.replay:
        header, replay = read_events(args.replay)
        seed = header.get("seed")
        log(f"replaying {len(replay)} events of {args.replay} (seed {seed})")
    else:
        seed = args.seed if args.seed is not None else int(time.time() * 1000) % 1_000_000_007
    rng = random.Random(seed)

    e2e._libc.prctl(e2e.PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    workdir = os.path.abspath(tempfile.mkdtemp(prefix=f"tundrix-monkey-{seed}-", dir=args.out))
    sandbox = os.path.join(workdir, "sandbox")
    procs = MonkeyProcesses(workdir)
    env = dict(os.environ)
    for k in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(k, None)
    runtime = os.path.join(workdir, "runtime")
    for d in (runtime, sandbox, os.path.join(sandbox, "home"), os.path.join(sandbox, "state"),
              os.path.join(sandbox, "runtime")):
        os.makedirs(d, 0o700)
    env.update({"XDG_RUNTIME_DIR": runtime, "LC_ALL": "C.UTF-8"})
    # The program writes only inside the sandbox folder: its one-instance
    # socket and lock, its settings, caches and recovery files too.
    app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", TMPDIR=sandbox,
                   XDG_RUNTIME_DIR=os.path.join(sandbox, "runtime"),
                   HOME=os.path.join(sandbox, "home"), XDG_STATE_HOME=os.path.join(sandbox, "state"),
                   XDG_CONFIG_HOME=os.path.join(sandbox, "home", ".config"),
                   XDG_CACHE_HOME=os.path.join(sandbox, "home", ".cache"),
                   CUPS_SERVER=os.path.join(sandbox, "no-print-server"))

    def terminated(signum, frame):
        raise StepFailed("terminated")
    signal.signal(signal.SIGTERM, terminated)

    events_path = os.path.join(workdir, "events.log")
    log(f"monkey: seed {seed}, {'replay' if replay is not None else f'{args.seconds:.0f} s'}, run folder {workdir}")
    events_log = EventLog(events_path, {"seed": seed, "seconds": args.seconds})
    counts = {}
    status = 0
    keep = args.keep
    run = None
    began = time.monotonic()
    try:
        try:
            e2e.start_desktop(procs, env)
        except StepFailed as e:
            log(f"SKIP: the test desktop did not come up: {e}")
            return e2e.SKIP
        app_env["DISPLAY"] = env["DISPLAY"]
        os.environ.update({k: env[k] for k in ("DISPLAY", "XDG_RUNTIME_DIR")})
        import pyatspi  # only now: it connects to the accessibility bus started above
        run = Monkey(procs, pyatspi, env, app_env, program, workdir, sandbox)
        run.start_and_select()
        fault = drive(run, rng, args.seconds, replay, events_log, counts)
        if fault:
            raise StepFailed(fault)
        log("      events per window: " + ", ".join(f"{t or '(untitled)'} {n}" for t, n in
                                                     sorted(counts.items(), key=lambda kv: -kv[1])))
        finish(run, tool)
        fault = run.fault_in_output()
        if fault:
            raise StepFailed(fault)
        log(f"ok    monkey run: seed {seed}, no fault")
    except KnownFault as e:
        log(f"XFAIL monkey run, seed {seed}: {e}")
        log("      the run ends here; its folder is kept (TUNDRIX_MONKEY_STRICT=1 makes this a failure)")
        keep = True
    except StepFailed as e:
        log(f"FAIL  monkey run, seed {seed}: {e}")
        status = 1
        if run is not None and run.proc.poll() is None:
            try:  # how the screen and the program looked at the fault
                subprocess.run(["import", "-window", "root", os.path.join(workdir, "screen.png")],
                               env=env, capture_output=True, timeout=20)
                run.ui.dump(os.path.join(workdir, "tree.txt"))
                log("      the screen and the accessibility tree at the fault: screen.png, tree.txt")
            except Exception:
                pass
    finally:
        events_log.close()
        if status and run is not None:
            out = run.logs()
            if out:
                log("tundrix said:\n" + out[-20000:])
        procs.stop_all()
        if status or keep:
            log(f"run folder kept: {workdir}")
            log(f"  the events: {events_path}")
            log(f"  replay them: scripts/monkey --replay {events_path}")
        else:
            shutil.rmtree(workdir, ignore_errors=True)
        log(f"took {time.monotonic() - began:.1f} s")
    return status


if __name__ == "__main__":
    sys.exit(main())
