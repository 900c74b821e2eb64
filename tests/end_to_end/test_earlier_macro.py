"""The real program started from an earlier macro, in a real X server.

A macro of random choices the window can hold, given as the argument, comes
back byte for byte from Ctrl+W at once; Save As opens on the given file, so
that Ctrl+S, Enter and Yes write the edited macro back over it. A file that
cannot be started from is refused in a message box captioned "Tarnwick",
read through the accessibility tree, before any window is shown and before
the work file is touched; the run ends with a non-zero status and the file
stays as it was.
"""

import contextlib
import os
import shutil
import subprocess
import tempfile

import pytest

import harness
from harness import assert_same_bytes

PROGRAM = os.environ["TARNWICK_PROGRAM"]
RANDOM_MACRO = os.environ["TARNWICK_RANDOM_MACRO"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


@pytest.fixture
def macros():
    """A folder for the earlier macros, apart from the program's folder."""
    folder = tempfile.mkdtemp(prefix="tarnwick-macros-")
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def new_folder(cleanup):
    def make():
        folder = harness.ProgramFolder(PROGRAM)
        cleanup(folder.remove)
        return folder
    return make


@pytest.fixture
def running(server, session):
    @contextlib.contextmanager
    def start(folder, *args):
        run = harness.Run(server, folder, env=session.env(), args=args)
        try:
            yield run
        finally:
            run.kill()
            run.process.stdout.close()
    return start


NAMES = ["earlier.bas", "with spaces.bas", "r\u00e9sum\u00e9 \u6f22.bas", "-dash.bas"]


@pytest.mark.parametrize("seed", range(1, 9))
def test_random_macros_come_back_unchanged_from_write_macro(seed, macros, new_folder, running,
                                                            session):
    name = NAMES[seed % len(NAMES)]
    given = os.path.join(macros, name)
    subprocess.run([RANDOM_MACRO, str(seed), given], check=True)
    before = read(given)
    folder = new_folder()
    with running(folder, given) as run:
        run.wait_for_window()
        run.key("ctrl+w")
        box = session.wait_for_message()
        run.answer_message()
        assert run.wait() == 0, run.output
    assert box.text == "Macro has been written to " + folder.file("MySettings.bas")
    assert_same_bytes(before, folder.read("MySettings.bas"))
    assert read(given) == before


def test_save_as_opens_on_the_given_file_to_write_the_edited_macro_back(
        macros, new_folder, running, server, session):
    given = os.path.join(macros, "earlier.bas")
    write(given, harness.golden("initial.bas"))
    folder = new_folder()
    with running(folder, given) as run:
        run.wait_for_window()
        run.key("space")  # the first box, ACS Triad, has the focus: check it
        run.key("ctrl+s")
        dialog = server.find_window("Save As")
        assert session.field_text("Save As", "File name:") == "earlier.bas"
        run.focus(dialog)
        run.key("Return")
        question = session.wait_for_message()
        run.answer_message()  # Yes, the default
        written = session.wait_for_message(other_than=question)
        run.answer_message()
        assert run.wait() == 0, run.output
    assert question.text == "Replace existing file?"
    assert written.text == "Macro has been written to " + given
    expected = harness.golden("initial.bas").replace(b" ViewAttribsOnOff 1,1,0\r\n",
                                                     b" ViewAttribsOnOff 1,1,1\r\n")
    assert_same_bytes(expected, read(given))
    assert not os.path.exists(folder.file("MySettings.bas"))


@pytest.fixture
def refused(new_folder, running, server, session):
    def check(args, status, text):
        """Runs the program with `args`: one message box with `text`, no
        window, status `status`, and the program's folder as it was."""
        folder = new_folder()
        with running(folder, *args) as run:
            box = session.wait_for_message()
            assert not server.has_window("Morvessa")
            run.answer_message()
            assert run.wait() == status, run.output
            # Said on standard error too, for the terminal that started it.
            assert text in run.output, run.output
        assert box.caption == "Tarnwick"
        assert box.text == text
        assert box.buttons == ["OK"]
        assert os.listdir(folder.path) == ["tarnwick"], "the work file was touched"
    return check


# Files that are read but are no macro the window can start from: what the
# file holds, its name, and why it is refused.
NOT_STARTED_FROM = [
    ("a damaged line", lambda: harness.golden("initial.bas").replace(b'"LOCK "', b'"LOKC "', 1),
     "lokc.bas",
     "which is not a macro that Tarnwick writes: line 121: found "
     "' MbeSendCommand \"LOKC \"', expected ' MbeSendCommand \"LOCK \"'"),
    ("line feeds alone", lambda: harness.golden("initial.bas").replace(b"\r\n", b"\n"), "lf.bas",
     "which is not a macro that Tarnwick writes: line 1: the line ends in LF without CR; "
     "every line of a macro ends in CR LF"),
    ("an empty file", lambda: b"", "empty.bas",
     "which is not a macro that Tarnwick writes: the file is empty"),
    ("a disabled box checked", lambda: harness.golden("all_checked.bas"), "all checked.bas",
     "whose choices the window cannot show: line 142: the box \"Text Node\" "
     "(chkTxtNodelk) is checked, but the window keeps it disabled and clear"),
    ("mode lines missing", lambda: harness.golden("modes_out_of_range.bas"), "modes.bas",
     "whose choices the window cannot show: line 140: no line for \"Hilight Color\" "
     "(cboHilight), which the window cannot show: it always holds one of its items"),
]


@pytest.mark.parametrize("data, name, reason", [row[1:] for row in NOT_STARTED_FROM],
                         ids=[row[0] for row in NOT_STARTED_FROM])
def test_macros_that_cannot_be_started_from_are_refused_before_the_window(
        data, name, reason, macros, refused):
    path = os.path.join(macros, name)
    write(path, data())
    before = read(path)
    refused([path], 1, 'Cannot start from "%s", %s' % (path, reason))
    assert read(path) == before


def oversized():
    return harness.golden("initial.bas") + b" " * (64 * 1024)


def nothing(path):
    pass


# Files that cannot be read as a macro at all: what is made at the name, the
# name, and why it is refused.
NOT_READ = [
    ("missing", nothing, "missing.bas", "No such file or directory"),
    ("a folder", os.mkdir, "folder.bas", "it is not a regular file"),
    ("a FIFO without a writer", os.mkfifo, "fifo.bas", "it is not a regular file"),
    ("over 64 KiB", lambda path: write(path, oversized()), "big.bas",
     "it is larger than 64 KiB, which no macro of Tarnwick is"),
]


@pytest.mark.parametrize("prepare, name, reason", [row[1:] for row in NOT_READ],
                         ids=[row[0] for row in NOT_READ])
def test_files_that_cannot_be_read_are_refused_before_the_window(prepare, name, reason, macros,
                                                                 refused):
    path = os.path.join(macros, name)
    prepare(path)
    refused([path], 1, 'Cannot read the macro "%s": %s' % (path, reason))
    if name == "big.bas":
        assert read(path) == oversized()


# The first line of --help, and the last of a refusal of the arguments.
USAGE = "Usage: tarnwick [--help | --version | MACRO]"


def test_wrong_arguments_are_refused_before_the_window(refused):
    usage = "\n\n" + USAGE
    refused(["a.bas", "b.bas"], 2,
            "Tarnwick starts from one macro at most, but was given 2 arguments." + usage)
    refused(["--frob"], 2, 'Unknown option "--frob".' + usage)


def without_a_display(**more):
    """The environment of the tests with no display in it, and `more`."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return {**env, **more}


@pytest.mark.parametrize("argument, first_line", [("--help", USAGE), ("--version", "Tarnwick 1.0")])
def test_help_and_version_print_and_end_without_a_display(argument, first_line, new_folder):
    env = without_a_display()
    folder = new_folder()
    result = subprocess.run([folder.program, argument], env=env, capture_output=True,
                            timeout=harness.TIMEOUT)
    assert result.returncode == 0, result.stderr
    assert result.stdout.decode().splitlines()[0] == first_line
    assert os.listdir(folder.path) == ["tarnwick"]


HOW_TO_GIVE_A_DISPLAY = ("Start it on a desktop, or give it a display: DISPLAY=:0 for the screen of "
                         "this machine, or ssh -X to show it on the screen you work at.")
NO_DISPLAY = ("Tarnwick cannot open its window: no display is given (DISPLAY, WAYLAND_DISPLAY "
              "and QT_QPA_PLATFORM are all unset or empty). " + HOW_TO_GIVE_A_DISPLAY)
# An X display name that no connection can be made to.
DISPLAY_NOT_REACHED = ("Tarnwick cannot open its window on the display given (see the lines "
                       "above). " + HOW_TO_GIVE_A_DISPLAY)

# Runs that cannot show a window: the display, the arguments, the status and
# the last line said on standard error.
WITHOUT_A_WINDOW = [
    ("no arguments", {}, [], 1, NO_DISPLAY),
    ("an unknown option", {}, ["--x"], 2, USAGE),
    ("two macros", {}, ["a.bas", "b.bas"], 2, USAGE),
    ("a macro not there", {}, ["/nowhere/x.bas"], 1,
     'Cannot read the macro "/nowhere/x.bas": No such file or directory'),
    ("a macro refused", {}, ["{lf}"], 1, "line 1: the line ends in LF without CR"),
    ("a display not reached", {"DISPLAY": "no-such-display"}, [], 1, DISPLAY_NOT_REACHED),
    ("a refusal on a display not reached", {"DISPLAY": "no-such-display"}, ["--x"], 1,
     DISPLAY_NOT_REACHED),
]


@pytest.mark.parametrize("display, args, status, last_line", [row[1:] for row in WITHOUT_A_WINDOW],
                         ids=[row[0] for row in WITHOUT_A_WINDOW])
def test_without_a_display_the_run_says_why_on_standard_error(display, args, status, last_line,
                                                              macros, new_folder):
    lf = os.path.join(macros, "lf.bas")
    write(lf, harness.golden("initial.bas").replace(b"\r\n", b"\n"))
    folder = new_folder()
    result = subprocess.run([folder.program, *[a.format(lf=lf) for a in args]],
                            env=without_a_display(**display), capture_output=True,
                            timeout=harness.TIMEOUT)
    stderr = result.stderr.decode(errors="replace")
    assert result.returncode == status, stderr
    assert last_line in stderr.splitlines()[-1], stderr
    assert "Reinstalling the application" not in stderr, stderr
    assert os.listdir(folder.path) == ["tarnwick"], "the work file was touched"
