"""What the end-to-end suites share: an X server per module, an accessibility
session on it, and the program under test, on Linux and, where the Windows
program is built, under Wine.

The program comes from the environment:
- TARNWICK_PROGRAM: the Linux program, copied into a folder of each test's own;
- TARNWICK_WINDOWS_ZIP: the Windows package, unzipped once per module, its
  Tarnwick/ folder copied for each test and run under Wine
  (TARNWICK_WINDOWS_SETUP: its installer, for the installer's test).

A test that takes `program` runs once for each program given; one that takes
`linux_program` or `wine_program` only for that one. A suite given none of
the programs it tests collects nothing, and so fails.
"""

import os
import shutil
import sys
import tempfile
import time
import zipfile

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "end_to_end"), os.path.join(HERE, "windows_program")]

import accessibility  # noqa: E402
import harness  # noqa: E402
import wine_harness  # noqa: E402

# Which programs each fixture runs the test with.
KINDS = {"linux_program": ("linux",), "wine_program": ("wine",), "program": ("linux", "wine")}


def given():
    """The kinds of program that the environment names."""
    kinds = []
    if os.environ.get("TARNWICK_PROGRAM"):
        kinds.append("linux")
    if os.environ.get("TARNWICK_WINDOWS_ZIP"):
        kinds.append("wine")
    return kinds


def pytest_generate_tests(metafunc):
    for fixture, kinds in KINDS.items():
        if fixture in metafunc.fixturenames:
            names = [kind for kind in kinds if kind in given()]
            metafunc.parametrize("platform", names or [None], indirect=True, scope="module")
            return


def pytest_collection_modifyitems(config, items):
    """Leaves out the tests of a program that was not given."""
    missing = [item for item in items
               if getattr(item, "callspec", None) is not None
               and item.callspec.params.get("platform", "") is None]
    if missing:
        config.hook.pytest_deselected(items=missing)
        items[:] = [item for item in items if item not in missing]


# ---- The X server and what runs on it, one of each per module ----------------

@pytest.fixture(scope="module")
def server():
    xserver = harness.XServer()
    yield xserver
    xserver.stop()


@pytest.fixture(scope="module")
def session(server):
    """An accessibility session, through which message boxes are read."""
    bus = accessibility.Session(server)
    yield bus
    bus.stop()


@pytest.fixture(scope="module")
def wine(server):
    """A Wine prefix of the module's own, its server kept running."""
    prefix = wine_harness.Wine(server)
    yield prefix
    prefix.stop()


@pytest.fixture(scope="module")
def package():
    """The Windows package's Tarnwick/ folder, unzipped."""
    where = tempfile.mkdtemp(prefix="tarnwick-zip-")
    with zipfile.ZipFile(os.environ["TARNWICK_WINDOWS_ZIP"]) as archive:
        archive.extractall(where)
    yield os.path.join(where, "Tarnwick")
    shutil.rmtree(where, ignore_errors=True)


@pytest.fixture
def cleanup(request):
    """cleanup(function, *args): calls it when the test ends, the last first."""
    def add(function, *args, **kwargs):
        request.addfinalizer(lambda: function(*args, **kwargs))
    return add


# ---- The program on each platform ---------------------------------------------

class LinuxRun(harness.Run):
    """A run of the Linux program whose message boxes are read through the
    accessibility session."""

    def __init__(self, server, session, folder, args=(), env=None, cwd="/"):
        super().__init__(server, folder, env={**session.env(), **(env or {})}, args=args, cwd=cwd)
        self.session = session

    def answer(self, key="Return"):
        """Reads the "Tarnwick" message box, answers it with `key` and waits
        until it has gone; its text."""
        box = self.session.wait_for_message()
        assert box.caption == "Tarnwick", box
        self.answer_message(key)
        deadline = time.monotonic() + harness.TIMEOUT
        while self.process.poll() is None and any(
                shown.text == box.text for shown in self.session.message_boxes()):
            if time.monotonic() > deadline:
                raise self.server.timed_out("the message %r stayed on the accessibility bus"
                                            % box.text)
            time.sleep(0.05)
        return box.text


class Linux:
    kind = "linux"

    def __init__(self, server, session):
        self.server = server
        self.session = session

    def new_folder(self, name="tarnwick-"):
        return harness.ProgramFolder(os.environ["TARNWICK_PROGRAM"], name)

    def start(self, folder, args=(), cwd="/"):
        return LinuxRun(self.server, self.session, folder, args, cwd=cwd)

    @staticmethod
    def shown(path):
        """The path as the program names it."""
        return path

    def box_texts(self, run, boxes):
        """The text that each combo box of `boxes` shows, by its label, read
        as a screen reader reads it."""
        texts = self.session.combo_box_texts("Morvessa")
        return {box.label: texts.get(box.label) for box in boxes}

    def save_as(self, run, path):
        """Ctrl+S, then the path typed into the Save dialog's name field."""
        run.key("ctrl+s")
        run.focus(self.server.find_window("Save As", run=run))
        run.key("ctrl+a")
        run.type(path)
        run.key("Return")


class Wine:
    kind = "wine"

    def __init__(self, server, wine, package):
        self.server = server
        self.wine = wine
        self.package = package

    def new_folder(self, name="tarnwick-"):
        return wine_harness.ProgramFolder(self.package, name)

    def start(self, folder, args=(), cwd="/"):
        return wine_harness.Run(self.wine, folder.program, args, cwd=cwd)

    @staticmethod
    def shown(path):
        return wine_harness.windows_path(path)

    @staticmethod
    def box_texts(run, boxes):
        """The text that each combo box of `boxes` shows, by its label, read
        from its window."""
        texts = run.combo_boxes([box.control_id for box in boxes])
        return {box.label: texts.get(box.control_id) for box in boxes}

    def save_as(self, run, path):
        """Ctrl+S, then the path typed (or, beyond ASCII, pasted) into the
        common dialog's name field."""
        run.key("ctrl+s")
        run.save_dialog()
        run.key("ctrl+a")  # the field holds the name chosen last, all selected
        path = self.shown(path)
        if path.isascii():
            run.type(path)
        else:
            run.paste(path)
        run.key("Return")


@pytest.fixture(scope="module")
def platform(request):
    if request.param == "linux":
        return Linux(request.getfixturevalue("server"), request.getfixturevalue("session"))
    return Wine(request.getfixturevalue("server"), request.getfixturevalue("wine"),
                request.getfixturevalue("package"))


class Program:
    """The program of one platform for one test: what it starts and the
    folders it makes go when the test ends."""

    def __init__(self, platform, cleanup):
        self.platform = platform
        self.kind = platform.kind
        self.server = platform.server
        self.shown = platform.shown
        self.save_as = platform.save_as
        self.box_texts = platform.box_texts
        self._cleanup = cleanup

    def new_folder(self, name="tarnwick-"):
        """A new program folder holding a copy of the program."""
        folder = self.platform.new_folder(name)
        self._cleanup(folder.remove)
        return folder

    def start(self, folder, args=(), cwd="/"):
        """`cwd`: the folder the program starts in."""
        run = self.platform.start(folder, args, cwd=cwd)
        self._cleanup(run.kill)
        return run

    def written_to(self, path):
        return "Macro has been written to " + self.shown(path)

    def replace_declined(self):
        """A run in a new folder whose Save As onto the folder's old.bas
        (holding "old") was answered No, which keeps that file; the folder,
        the run and the path of old.bas."""
        folder = self.new_folder()
        run = self.start(folder)
        run.wait_for_window()
        target = folder.file("old.bas")
        with open(target, "wb") as f:
            f.write(b"old")
        self.save_as(run, target)
        assert run.answer("n") == "Replace existing file?"
        assert folder.read("old.bas") == b"old"
        return folder, run, target


@pytest.fixture
def program(platform, cleanup):
    return Program(platform, cleanup)


@pytest.fixture
def linux_program(program):
    return program


@pytest.fixture
def wine_program(program):
    return program
