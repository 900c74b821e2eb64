"""Drives the Windows program under Wine in its own X server, as a person would.

Builds on tests/end_to_end/harness.py: Wine shows each top-level window as an
X window of the same title, so the same xdotool steps find, focus and click
it. What differs is how a message is read: the accessibility bus does not
reach into Wine, so the test presses Ctrl+C on the message box, which copies
its text as on Windows, and reads the clipboard from X with xclip.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "end_to_end"))

import harness  # noqa: E402

TIMEOUT = 60.0
WINE_PREFIX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                           "wine-prefix.sh")
SEPARATOR = "---------------------------"
WINDOW_STATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_states.py")


def windows_path(path):
    """The path under which Wine's programs see the Linux path `path`."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def keep_window_states(server):
    """Starts window_states.py on `server` once, before any Wine program: the
    window states that Wine waits for when a window closes."""
    if any(helper.args[-1] == WINDOW_STATES for helper in server.helpers):
        return
    process = subprocess.Popen([sys.executable, WINDOW_STATES], env=server.env(),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
    server.helpers.append(process)
    if process.stdout.readline().strip() != "ready":
        raise RuntimeError("window_states.py did not start: status %s" % process.wait())


class Wine:
    """A Wine prefix of its own. A persistent one keeps its server running
    while the tests use it, so that programs start faster; otherwise the
    server ends with the prefix's last program, which is how wait_idle knows."""

    def __init__(self, server, prefix=None, persistent=True):
        self.server = server
        keep_window_states(server)
        # An own prefix lives in a temporary folder, beside its lock and log.
        self.own_folder = None if prefix else tempfile.mkdtemp(prefix="wine-prefix-")
        self.persistent = False
        self.prefix = prefix or os.path.join(self.own_folder, "prefix")
        self.environment = {
            **server.env(),
            "WINEPREFIX": self.prefix,
            # A 32-bit prefix for Windows XP, which Wine has only as 32-bit.
            "WINEARCH": ("win32" if os.environ.get("TARNWICK_WINE_WINDOWS_VERSION") == "winxp"
                         else "win64"),
            "WINEDEBUG": "-all",
            # No .NET or Gecko installer, and no Linux menu entries made
            # from the installer's shortcuts.
            "WINEDLLOVERRIDES": "mscoree=;mshtml=;winemenubuilder.exe=d",
        }
        # Made (or made anew) from nothing of this environment, set to the
        # Windows that TARNWICK_WINE_WINDOWS_VERSION names (winxp, win10...):
        # the program's own paths that depend on it, not that Windows itself.
        subprocess.run([WINE_PREFIX, self.prefix, self.environment["WINEARCH"],
                        os.environ.get("TARNWICK_WINE_WINDOWS_VERSION", "")],
                       check=True, timeout=600, stdin=subprocess.DEVNULL)
        self.persistent = persistent
        if persistent:
            # (It says so with status 2 when one is running already.)
            subprocess.run(["wineserver", "--persistent"], env=self.environment,
                           timeout=TIMEOUT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The prefix's services start with its first program, and live on.
            self.run("cmd", "/c", "exit")

    def env(self):
        return dict(self.environment)

    def env_without_display(self):
        env = self.env()
        env.pop("DISPLAY", None)
        return env

    def call(self, *command, display=False, timeout=TIMEOUT):
        """Runs `command` (wine, winepath...) to its end: its status and output;
        with `display`, on the test's display, where its windows are shown.

        The output goes through files, not pipes: Wine's services and its
        desktop process, started by the first program of a prefix (or the
        first with a window), would keep a pipe open after it ended.
        """
        env = self.env() if display else self.env_without_display()
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = subprocess.run(list(command), env=env, stdout=out, stderr=err,
                                     stdin=subprocess.DEVNULL, timeout=timeout)
            out.seek(0)
            err.seek(0)
            return (process.returncode, out.read().decode("utf-8", errors="replace"),
                    err.read().decode("utf-8", errors="replace"))

    def run(self, *command, check=True):
        """Runs a Windows command to its end and returns what it printed."""
        status, output, errors = self.call("wine", *command)
        if check and status != 0:
            raise RuntimeError("wine %s failed (%d): %s" % (" ".join(command), status, errors))
        return output

    def linux_path(self, path):
        status, output, errors = self.call("winepath", "-u", path)
        if status != 0:
            raise RuntimeError("winepath %s failed: %s" % (path, errors))
        return output.strip()

    def expand(self, variable):
        """The value of a Windows environment variable such as LOCALAPPDATA."""
        return self.run("cmd", "/c", "echo %" + variable + "%").strip()

    def wait_idle(self):
        """Waits until every Windows process of the prefix has ended (such as
        an uninstaller that goes on from a copy of itself)."""
        if self.persistent:
            raise RuntimeError("a persistent Wine server never becomes idle")
        subprocess.run(["wineserver", "--wait"], env=self.environment, timeout=300)

    def registry_value(self, key, name=None, view_32=False):
        """The data of a registry value, or None when it is missing; with
        `view_32`, as a 32-bit program such as the installer sees it."""
        command = (["reg", "query", key] + (["/ve"] if name is None else ["/v", name]) +
                   (["/reg:32"] if view_32 else []))
        status, output, _ = self.call("wine", *command)
        if status != 0:
            return None
        for line in output.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                data = parts[2] if len(parts) == 3 else ""
                return None if data == "(value not set)" else data
        return None

    def dialog_texts(self, caption):
        """The texts shown inside the dialog of that caption (such as an
        installer's page), read by TARNWICK_WINDOW_PROBE; it stays open."""
        lines = self.probe("--texts", caption)
        return [line[len("text="):] for line in lines.splitlines() if line.startswith("text=")]

    def probe(self, *arguments):
        """What TARNWICK_WINDOW_PROBE prints, run with `arguments` on the
        test's display to read the windows shown there, its lines ending in a
        newline alone."""
        status, output, errors = self.call("wine", os.environ["TARNWICK_WINDOW_PROBE"], *arguments,
                                           display=True)
        if status != 0:
            raise RuntimeError("the window probe %s failed (%d): %s" % (" ".join(arguments), status,
                                                                         errors))
        return output.replace("\r\n", "\n")

    def stop(self):
        subprocess.run(["wineserver", "--kill"], env=self.environment, timeout=TIMEOUT)
        if self.own_folder:
            shutil.rmtree(self.own_folder, ignore_errors=True)


class ProgramFolder(harness.ProgramFolder):
    """A temporary folder holding a copy of the unzipped package's Tarnwick/."""

    def __init__(self, package, name="tarnwick-"):  # pylint: disable=super-init-not-called
        self.base = tempfile.mkdtemp(prefix=name)
        self.path = os.path.join(self.base, "Tarnwick")
        shutil.copytree(package, self.path)
        self.program = os.path.join(self.path, "tarnwick.exe")

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)


class Run(harness.Run):
    """One run of tarnwick.exe under `wine`, `env` added to the prefix's."""

    def __init__(self, wine, program, args=(), env=None, cwd="/"):  # pylint: disable=super-init-not-called
        self.wine = wine
        self.server = wine.server
        # Output into a file, not a pipe: Wine's own services, started by a
        # program, would hold a pipe open after the program has ended.
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(["wine", program, *args], env={**wine.env(), **(env or {})},
                                        cwd=cwd,
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.window = None
        self.server.runs.append(self)  # reported on a timeout, killed with the server

    @property
    def output(self):
        """Everything the program and Wine have written so far."""
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def read_message(self):
        """Waits for the "Tarnwick" message box and returns its text: with
        TARNWICK_WINDOW_PROBE read from the box's own windows by that probe
        (the system's message box under Wine copies nothing on Ctrl+C),
        otherwise through the clipboard as a Windows user would copy it."""
        box = self.server.find_window("Tarnwick", timeout=TIMEOUT)
        self.focus(box)
        if os.environ.get("TARNWICK_WINDOW_PROBE"):
            return self.wine.probe("--message", "Tarnwick").split("text=", 1)[1]
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"],
                       env=self.server.env(), check=True, timeout=TIMEOUT)
        self.key("ctrl+c")
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            result = subprocess.run(["xclip", "-selection", "clipboard", "-o"],
                                    env=self.server.env(), capture_output=True, timeout=TIMEOUT)
            text = result.stdout.decode("utf-8", errors="replace").replace("\r\n", "\n")
            if text.startswith(SEPARATOR):
                # ---, caption, ---, text, ---, buttons, ---
                parts = [part.strip("\n") for part in text.split(SEPARATOR)]
                if len(parts) >= 3 and parts[1] != "Tarnwick":
                    raise AssertionError("message box captioned %r" % parts[1])
                return parts[2]
            time.sleep(0.05)
        raise TimeoutError("the message box's text did not reach the clipboard")

    def combo_boxes(self, control_ids):
        """The text that each combo box of `control_ids` shows, by its id,
        read from its window by the probe."""
        texts = {}
        for line in self.wine.probe("--combo-boxes", *map(str, control_ids)).splitlines():
            control_id, _, text = line.split(" | ", 2)
            texts[int(control_id)] = text[1:-1]  # in its quotes
        return texts

    def answer(self, key="Return"):
        """Reads the "Tarnwick" message box, answers it with `key` and waits
        until it has gone; its text."""
        box = self.server.find_window("Tarnwick", timeout=TIMEOUT)
        text = self.read_message()
        self.key(key)
        if self.process.poll() is None:
            self.server.wait_gone(box)
        return text

    def paste(self, text):
        """Puts `text` on the clipboard from X and pastes it with Ctrl+V. xdotool
        types a character that the keyboard map lacks by remapping a key for a
        moment, which Wine may read before or after the change: beyond ASCII,
        a person's paste is the sure way in."""
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode("utf-8"),
                       env=self.server.env(), check=True, timeout=TIMEOUT)
        self.key("ctrl+v")

    def save_dialog(self):
        """Waits for the common Save dialog and returns its window."""
        dialog = self.server.find_window("Save As", timeout=TIMEOUT)
        self.focus(dialog)
        return dialog

    def _output_read(self):
        """The output is in a file, read whole whenever it is asked for."""
