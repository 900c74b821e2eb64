"""Drives the real tarnwick program in its own X server, as a person would.

Xvfb has no window manager: windows get the focus through `xdotool
windowfocus`, and keys are then sent without --window, so that they arrive as
real key presses rather than synthetic events.

Every wait here has a deadline. When one runs out, the error carries what is
needed to tell why: each program's output so far, its threads with their
kernel and user stacks, the X server's window tree and the state of the
accessibility bus of every session on the server.
"""

import ctypes
import os
import shutil
import subprocess
import tempfile
import threading
import time

TIMEOUT = 30.0
TWIPS_PER_PIXEL = 15
CLIENT_HEIGHT = 364  # 5460 twips


# ---- Expected files ---------------------------------------------------------

def golden(name):
    """The bytes of a checked-in expected file of tests/golden."""
    with open(os.path.join(os.environ["TARNWICK_GOLDEN_DIR"], name), "rb") as f:
        return f.read()


def first_difference(expected, actual):
    """Where two macros part: the first line that differs, or the line counts."""
    want, got = expected.split(b"\n"), actual.split(b"\n")
    for number, (a, b) in enumerate(zip(want, got), start=1):
        if a != b:
            return "line %d: expected %r, got %r" % (number, a, b)
    return "expected %d lines, got %d" % (len(want), len(got))


def click_and_pick(run):
    """The clicks and picks whose macro is clicked_and_picked.bas: boxes toggled
    by clicking at their places, combo items picked by keyboard."""
    run.click_twips(120 + 165 + 300, 120 + 2040 + 97)   # chkFill: clear it
    run.click_twips(120 + 120 + 200, 2760 + 240 + 97)   # chkPViews: apply to views
    run.click_twips(120 + 600 + 105, 2760 + 480 + 162)  # chkView3: press it
    run.click_twips(120 + 180 + 400, 3720 + 240 + 127)  # chkAccudraw: clear it
    run.click_twips(4080 + 400, 4740 + 144)             # cboHilight
    run.key(*["Down"] * 5)                               # Red
    run.click_twips(1380 + 400, 4740 + 144)             # cboFenceMode
    run.key(*["Down"] * 3)                               # Clip


def assert_same_bytes(expected, actual):
    """Whole files compared byte for byte; a failure names the first line that
    differs."""
    assert expected == actual, first_difference(expected, actual)


# ---- Xlib, for what xdotool cannot do -----------------------------------------

CLIENT_MESSAGE = 33
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent), ("xmap", XMapEvent),
                ("pad", ctypes.c_long * 24)]


def load_xlib():
    """libX11 with the prototypes of the calls used here and by the benchmarks."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    return x11


# ---- What a process is doing ------------------------------------------------------

def _read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read().strip()
    except OSError as error:
        return "(%s)" % error.strerror


def process_state(pid, user_stacks=True):
    """A process's threads, each with its state, wait channel and kernel stack,
    then the user stacks of all its threads as gdb reads them."""
    lines = ["process %d (%s) %s" % (pid, _read("/proc/%d/comm" % pid),
                                     _read("/proc/%d/cmdline" % pid).replace("\0", " "))]
    try:
        tids = sorted(os.listdir("/proc/%d/task" % pid), key=int)
    except OSError as error:
        return "process %d: %s" % (pid, error.strerror)
    for tid in tids:
        task = "/proc/%d/task/%s/" % (pid, tid)
        stat = _read(task + "stat")
        # The fields after the name: state, then 10 more up to utime, stime.
        fields = stat.rsplit(")", 1)[-1].split()
        state = fields[0] if fields else "?"
        cpu = "utime %s stime %s ticks" % (fields[11], fields[12]) if len(fields) > 12 else ""
        lines.append("  thread %s (%s) state %s wchan %s %s" % (
            tid, _read(task + "comm"), state, _read(task + "wchan") or "-", cpu))
        stack = _read(task + "stack")
        lines += ["    " + line for line in stack.splitlines()]
    if user_stacks and shutil.which("gdb"):
        try:
            gdb = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "set pagination off",
                                  "-ex", "thread apply all bt 30"], capture_output=True, text=True,
                                 timeout=60, stdin=subprocess.DEVNULL)
            lines.append("  user stacks (gdb):")
            lines += ["    " + line for line in gdb.stdout.splitlines() if line.startswith(("#", "Thread"))]
        except subprocess.TimeoutExpired:
            lines.append("  gdb did not finish")
    return "\n".join(lines)


def processes_with(variable):
    """The processes whose environment holds `variable` ("NAME=value")."""
    found = []
    needle = variable.encode() + b"\0"
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if needle in f.read() + b"\0":
                    found.append(int(entry))
        except OSError:
            pass
    return sorted(found)


# ---- The X server and the program ----------------------------------------------------

class XServer:
    """An Xvfb of its own on a free display number."""

    def __init__(self, size="1024x768x24"):
        read_end, write_end = os.pipe()
        # -noreset: by default the server resets when its last client goes,
        # and while it resets it refuses connections. A program started then
        # (the tests start one right after another ended, or after an xdotool
        # call) cannot open the display and ends at once, and its window
        # never comes; the slower the machine, the longer the reset.
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as displayfd:
            number = displayfd.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        # One runtime folder for everything started on this server, unless the
        # environment has one already.
        self.runtime_dir = None
        if "XDG_RUNTIME_DIR" not in os.environ:
            self.runtime_dir = tempfile.mkdtemp(prefix="xdg-")
        self.runs = []      # every Run started on this server
        self.sessions = []  # every accessibility session on this server
        self.helpers = []   # processes that serve the server's programs, ended before it

    def env(self):
        """The environment of a program on this server: the test's own, with no
        Qt setting, no session bus of the desktop the tests may run in, and
        no data folder of the user who runs the tests (a session's home
        holds the program's)."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "DBUS_", "AT_SPI_")) and k != "XDG_DATA_HOME"}
        env["DISPLAY"] = self.display
        if self.runtime_dir is not None:
            env["XDG_RUNTIME_DIR"] = self.runtime_dir
        return env

    # A wait that runs out raises this, with the state of everything involved.
    def timed_out(self, what):
        return TimeoutError("%s\n%s" % (what, self.report()))

    def report(self):
        parts = []
        for run in self.runs:
            parts.append(run.report())
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env(), capture_output=True,
                              text=True, timeout=TIMEOUT)
        parts.append("--- X window tree of %s\n%s%s" % (self.display, tree.stdout, tree.stderr))
        for session in self.sessions:
            parts.append(session.report())
        return "\n".join(parts)

    def xdotool(self, *args, check=True):
        try:
            result = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True,
                                    text=True, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise self.timed_out("xdotool %s did not end" % " ".join(args)) from None
        if check and result.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(args), result.stderr))
        return result.stdout.strip()

    def find_window(self, title, timeout=TIMEOUT, run=None):
        """The id of the mapped window named exactly `title`, once there is one.
        With `run`, the window is that program's: when it ends first, there is
        nothing to wait for."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False)
            if ids:
                return ids.splitlines()[-1]
            if run is not None and run.process.poll() is not None:
                raise RuntimeError("the program ended with status %d before a window named %r "
                                   "appeared\n%s" % (run.process.returncode, title, self.report()))
            time.sleep(0.05)
        raise self.timed_out("no window named %r appeared in %.0f s" % (title, timeout))

    def wait_gone(self, window, timeout=TIMEOUT):
        """Waits until `window` is no longer shown."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shown = self.xdotool("search", "--onlyvisible", "--name", ".*", check=False)
            if window not in shown.split():
                return
            time.sleep(0.05)
        raise self.timed_out("window %s stayed for %.0f s" % (window, timeout))

    def has_window(self, title):
        return bool(self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title,
                                 check=False))

    def close_window(self, window):
        """What the close box does: asks the window to close (WM_DELETE_WINDOW)."""
        x11 = load_xlib()
        display = x11.XOpenDisplay(self.display.encode())
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)

    def screenshot(self, window, path):
        subprocess.run(["import", "-window", window, path], env=self.env(), check=True,
                       timeout=TIMEOUT)

    def stop(self):
        for run in self.runs:
            run.kill()
        for helper in self.helpers:
            helper.kill()
            helper.wait()
        self.process.terminate()
        self.process.wait(timeout=TIMEOUT)
        if self.runtime_dir is not None:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)


class ProgramFolder:
    """A temporary program folder holding a copy of the program."""

    def __init__(self, program, name="tarnwick-", path=None):
        """In a new temporary folder, or in the folder `path` when given."""
        self.path = path or tempfile.mkdtemp(prefix=name)
        self.program = os.path.join(self.path, "tarnwick")
        shutil.copy2(program, self.program)

    def file(self, name):
        return os.path.join(self.path, name)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Run:
    """One run of the program under `server`, started from `folder`.

    Its output (stdout and stderr together) is read all the time by a thread
    of its own, so that the program never waits for a full pipe."""

    def __init__(self, server, folder, user=None, env=None, file_size_limit=None, args=(),
                 wrapper=(), group=None, cwd="/"):
        """`user` and `group` are the ids it runs as (the group `user` unless given);
        `file_size_limit`, in bytes, is what `ulimit -f` sets; `args` go to the program;
        `wrapper` is a command that the program is started under (strace); `cwd` is the
        folder it starts in."""
        self.server = server
        command = [*wrapper, folder.program, *args]
        if user is not None:
            command = ["setpriv", "--reuid", user, "--regid", group or user, "--init-groups",
                       *command]

        if file_size_limit is not None:
            # Set by a program of its own rather than in the forked child: the
            # harness has threads, and Python code run between fork and exec
            # may then hang on a lock that another thread held.
            command = ["prlimit", "--fsize=%d" % file_size_limit, "--", *command]
        self.process = subprocess.Popen(command, env={**server.env(), **(env or {})}, cwd=cwd,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self._output = bytearray()
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read_output, daemon=True)
        self._reader.start()
        self.window = None
        server.runs.append(self)

    def _read_output(self):
        stream = self.process.stdout
        while True:
            chunk = stream.read1(65536)
            if not chunk:
                break
            with self._lock:
                self._output += chunk
        stream.close()

    @property
    def output(self):
        """Everything the program has written so far."""
        with self._lock:
            return self._output.decode(errors="replace")

    def report(self):
        status = self.process.poll()
        head = "--- program %d: %s" % (
            self.process.pid, "running" if status is None else "ended with status %d" % status)
        body = [head, "output so far:", self.output or "(none)"]
        if status is None:
            body.append(process_state(self.process.pid))
        return "\n".join(body)

    def wait_for_window(self):
        self.window = self.server.find_window("Morvessa", run=self)
        self.focus(self.window)
        return self.window

    def focus(self, window):
        self.server.xdotool("windowfocus", "--sync", window)

    def key(self, *keys):
        for key in keys:
            self.server.xdotool("key", "--delay", "20", key)

    def type(self, text):
        self.server.xdotool("type", "--delay", "20", text)

    def size(self):
        """Width and height of the whole window, menu bar included."""
        geometry = self.server.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in geometry.splitlines())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def click_twips(self, left, top):
        """Clicks the point (left, top) of the client area, given in twips."""
        self.focus(self.window)
        menu_bar = self.size()[1] - CLIENT_HEIGHT
        x = round(left / TWIPS_PER_PIXEL)
        y = menu_bar + round(top / TWIPS_PER_PIXEL)
        self.server.xdotool("mousemove", "--window", self.window, str(x), str(y))
        self.server.xdotool("click", "1")

    def answer_message(self, key="Return"):
        """Waits for the "Tarnwick" message box and answers it with `key`."""
        box = self.server.find_window("Tarnwick", run=self)
        self.focus(box)
        self.key(key)
        if self.process.poll() is None:
            self.server.wait_gone(box)

    def wait(self, timeout=TIMEOUT):
        """The program's exit status, once it has ended by itself."""
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            error = self.server.timed_out("the program did not end in %.0f s" % timeout)
            self.kill()
            raise error from None
        self._output_read()
        return self.process.returncode

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self._output_read()

    def _output_read(self):
        """Waits, once the program has ended, until its output is read to the end."""
        self._reader.join(timeout=TIMEOUT)
