"""What a screen reader sees of the program: its windows' accessible tree on
the AT-SPI bus, here on a D-Bus session of the test's own.

The program needs nothing for this but the address of that session, as on
any desktop; the session is told that assistive technologies are on, as a
screen reader would tell it. The tests read message boxes this way: their
caption, their text and their buttons.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time

import harness

# A call of ours into a program waits this long for its reply, no more: a
# program that does not answer must not hold a poll for busctl's default of
# 25 s. The bus's own services may take longer to start under load.
REPLY_TIMEOUT = 5.0
SERVICE_TIMEOUT = 20.0


class MessageBox:
    def __init__(self, caption, text, buttons):
        self.caption = caption
        self.text = text
        self.buttons = buttons

    def __repr__(self):
        return "MessageBox(%r, %r, %r)" % (self.caption, self.text, self.buttons)


class Session:
    """A D-Bus session, with assistive technologies on, for programs run by
    `account` (a user id, or None for this user) under `server`."""

    def __init__(self, server, account=None):
        self.server = server
        self.as_account = [] if account is None else [
            "setpriv", "--reuid", account, "--regid", account, "--init-groups"]
        # The session's own home: the accessibility bus keeps its socket there.
        self.home = tempfile.mkdtemp(prefix="tarnwick-session-")
        if account is not None:
            os.chown(self.home, int(account), int(account))
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            [*self.as_account, "dbus-daemon", "--session", "--nofork",
             "--print-address=%d" % write_end],
            pass_fds=(write_end,), env=self._env(), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as printed:
            self.address = printed.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon did not start")
        self._busctl(self.address, "set-property", "org.a11y.Bus", "/org/a11y/bus",
                     "org.a11y.Status", "IsEnabled", "b", "true", reply_timeout=SERVICE_TIMEOUT)
        self.accessibility_bus = self._busctl(
            self.address, "call", "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
            "GetAddress", reply_timeout=SERVICE_TIMEOUT)["data"][0]
        server.sessions.append(self)
        # The registry starts on the first call that names it: here, rather
        # than inside the first program's start.
        self._applications()

    def _env(self):
        return {**self.server.env(), "HOME": self.home, "XDG_RUNTIME_DIR": self.home}

    def env(self):
        """What a program run in this session needs in its environment."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "HOME": self.home,
                "XDG_RUNTIME_DIR": self.home}

    def _busctl(self, address, *args, json_output=True, reply_timeout=REPLY_TIMEOUT):
        command = [*self.as_account, "busctl", "--address=" + address,
                   "--timeout=%g" % reply_timeout]
        if json_output:
            command.append("--json=short")
        try:
            result = subprocess.run([*command, "--", *args], env=self._env(), capture_output=True,
                                    text=True, timeout=harness.TIMEOUT)
        except subprocess.TimeoutExpired:
            raise self.server.timed_out("busctl %s did not end" % " ".join(args)) from None
        if result.returncode != 0:
            raise RuntimeError("busctl %s: %s" % (" ".join(args), result.stderr.strip()))
        if not json_output:
            return result.stdout
        return json.loads(result.stdout) if result.stdout.strip() else None

    def _call(self, node, method, reply_timeout=REPLY_TIMEOUT):
        bus, path = node
        return self._busctl(self.accessibility_bus, "call", bus, path,
                            "org.a11y.atspi.Accessible", method,
                            reply_timeout=reply_timeout)["data"][0]

    def _name(self, node):
        bus, path = node
        return self._busctl(self.accessibility_bus, "get-property", bus, path,
                            "org.a11y.atspi.Accessible", "Name")["data"]

    def _children(self, node, reply_timeout=REPLY_TIMEOUT):
        return [tuple(child) for child in self._call(node, "GetChildren", reply_timeout)]

    def _role(self, node):
        return self._call(node, "GetRoleName")

    def _applications(self):
        # The registry is started by the first call that names it.
        registry = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        return self._children(registry, SERVICE_TIMEOUT)

    def _field(self, caption, field):
        for application in self._applications():
            for window in self._children(application):
                if self._name(window) != caption:
                    continue
                for part in self._children(window):
                    if self._role(part) == "text" and self._name(part) == field:
                        return part
        return None

    def field_text(self, caption, field):
        """The text in the field named `field` of the window captioned
        `caption`; None when there is no such field."""
        try:
            part = self._field(caption, field)
            if part is not None:
                return self._busctl(self.accessibility_bus, "call", *part, "org.a11y.atspi.Text",
                                    "GetText", "ii", "0", "-1")["data"][0]
        except RuntimeError:
            pass  # a window went while it was read
        return None

    def combo_box_texts(self, caption):
        """What each combo box of the window captioned `caption` shows in
        its text part, by the box's name."""
        texts = {}
        for application in self._applications():
            for window in self._children(application):
                if self._name(window) == caption:
                    for box in self._all(window, "combo box", depth=3):
                        for part in self._children(box):
                            if self._role(part) == "text":
                                texts[self._name(box)] = self._busctl(
                                    self.accessibility_bus, "call", *part, "org.a11y.atspi.Text",
                                    "GetText", "ii", "0", "-1")["data"][0]
        return texts

    def _all(self, node, role, depth):
        """Every node of `role` below `node`, `depth` levels down at most;
        frames and panels are searched, controls not."""
        found = []
        for child in self._children(node):
            child_role = self._role(child)
            if child_role == role:
                found.append(child)
            elif depth > 1 and child_role in ("filler", "panel", "frame", "grouping"):
                found += self._all(child, role, depth - 1)
        return found

    def set_field_text(self, caption, field, text):
        """Replaces the text in the field named `field` of the window
        captioned `caption`, as an on-screen keyboard or a dictation tool
        would."""
        part = self._field(caption, field)
        if part is None:
            raise RuntimeError("no field %r in a window %r" % (field, caption))
        self._busctl(self.accessibility_bus, "call", *part, "org.a11y.atspi.EditableText",
                     "SetTextContents", "s", text)

    def message_boxes(self):
        """Every message box shown now by any program of the session."""
        boxes = []
        try:
            for application in self._applications():
                for window in self._children(application):
                    if self._role(window) != "alert message":
                        continue
                    texts, buttons = [], []
                    for part in self._children(window):
                        role = self._role(part)
                        if role == "label":
                            texts.append(self._name(part))
                        elif role == "panel":
                            buttons += [self._name(b) for b in self._children(part)]
                    boxes.append(MessageBox(self._name(window), "\n".join(texts), buttons))
        except RuntimeError:
            return []  # a window went while it was read: read again
        return boxes

    def wait_for_message(self, other_than=None, timeout=harness.TIMEOUT):
        """The message box that is shown once there is one with a text (and
        one other than `other_than`, a box read before)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for box in self.message_boxes():
                if box.text and (other_than is None or box.text != other_than.text):
                    return box
            time.sleep(0.1)
        raise self.server.timed_out("no message box was shown in %.0f s" % timeout)

    def report(self):
        """The state of both buses and of every process of this session."""
        parts = ["--- accessibility session %s: session bus %s, accessibility bus %s"
                 % (self.home, self.address, self.accessibility_bus)]
        for title, address, args in [
                ("names on the session bus", self.address, ["list"]),
                ("names on the accessibility bus", self.accessibility_bus, ["list"]),
                ("applications of the registry", self.accessibility_bus,
                 ["call", "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                  "org.a11y.atspi.Accessible", "GetChildren"])]:
            try:
                text = self._busctl(address, *args, json_output=False)
            except (RuntimeError, TimeoutError) as error:
                text = str(error).split("\n")[0]
            parts.append("%s:\n%s" % (title, text.rstrip()))
        # The bus daemons, the bus launcher and the registry all carry the
        # session's home in their environment.
        programs = {run.process.pid for run in self.server.runs}
        for pid in harness.processes_with("HOME=" + self.home):
            if pid not in programs:
                parts.append(harness.process_state(pid))
        return "\n".join(parts)

    def stop(self):
        if self in self.server.sessions:
            self.server.sessions.remove(self)
        self.process.terminate()
        self.process.wait(timeout=harness.TIMEOUT)
        shutil.rmtree(self.home, ignore_errors=True)

