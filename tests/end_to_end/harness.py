"""Drives the real tarnwick program in its own X server, as a person would.

Xvfb has no window manager: windows get the focus through `xdotool
windowfocus`, and keys are then sent without --window, so that they arrive as
real key presses rather than synthetic events.
"""

import ctypes
import os
import resource
import shutil
import subprocess
import tempfile
import time

TIMEOUT = 30.0
TWIPS_PER_PIXEL = 15
CLIENT_HEIGHT = 364  # 5460 twips


class XServer:
    """An Xvfb of its own on a free display number."""

    def __init__(self, size="1024x768x24"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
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

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        env["DISPLAY"] = self.display
        if self.runtime_dir is not None:
            env["XDG_RUNTIME_DIR"] = self.runtime_dir
        return env

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True,
                                text=True, timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(args), result.stderr))
        return result.stdout.strip()

    def find_window(self, title, timeout=TIMEOUT):
        """The id of the mapped window named exactly `title`, once there is one."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False)
            if ids:
                return ids.splitlines()[-1]
            time.sleep(0.05)
        raise TimeoutError("no window named %r appeared" % title)

    def wait_gone(self, window, timeout=TIMEOUT):
        """Waits until `window` is no longer shown."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shown = self.xdotool("search", "--onlyvisible", "--name", ".*", check=False)
            if window not in shown.split():
                return
            time.sleep(0.05)
        raise TimeoutError("window %s stayed" % window)

    def has_window(self, title):
        return bool(self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title,
                                 check=False))

    def close_window(self, window):
        """What the close box does: asks the window to close (WM_DELETE_WINDOW)."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                        ("pad", ctypes.c_long * 12)]

        display = x11.XOpenDisplay(self.display.encode())
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = int(window)
        event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)

    def screenshot(self, window, path):
        subprocess.run(["import", "-window", window, path], env=self.env(), check=True,
                       timeout=TIMEOUT)

    def stop(self):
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
    """One run of the program under `server`, started from `folder`."""

    def __init__(self, server, folder, user=None, env=None, file_size_limit=None):
        """`file_size_limit`, in bytes, is what `ulimit -f` sets."""
        self.server = server
        command = [folder.program]
        if user is not None:
            command = ["setpriv", "--reuid", user, "--regid", user, "--init-groups", *command]

        def limit():
            if file_size_limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

        self.process = subprocess.Popen(command, env={**server.env(), **(env or {})}, cwd="/",
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        preexec_fn=limit)
        self.window = None

    def wait_for_window(self):
        self.window = self.server.find_window("Morvessa")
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
        box = self.server.find_window("Tarnwick")
        self.focus(box)
        self.key(key)
        if self.process.poll() is None:
            self.server.wait_gone(box)

    def wait(self, timeout=TIMEOUT):
        try:
            output, _ = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            output, _ = self.process.communicate()
            raise AssertionError("the program did not end: %s" % output.decode(errors="replace"))
        self.output = output.decode(errors="replace")
        return self.process.returncode

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
