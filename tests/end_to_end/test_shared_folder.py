"""The real program in a real X server, where what it is given is not what it
seems: Qt's own option names as the names of macros, a name that is not UTF-8,
its folder moved while the window is open, and a user's Qt configuration that
the Save dialog must leave alone.

Each case checks the message (read through the accessibility tree), the exit
status, and every file afterwards: its bytes, owner and mode, and that no
temporary twin is left.
"""

import os
import shutil
import stat
import tempfile

import pytest

import harness

PROGRAM = os.environ["TARNWICK_PROGRAM"]


@pytest.fixture
def folder():
    folder = harness.ProgramFolder(PROGRAM)
    yield folder
    folder.remove()


@pytest.fixture
def start(server, session, cleanup):
    """Starts the program in a folder with arguments; every run is ended."""
    def start(folder, *args):
        run = harness.Run(server, folder, env=session.env(), args=args)
        cleanup(run.process.stdout.close)
        cleanup(run.kill)
        return run
    return start


def files_in(path):
    """Every name in `path` (bytes, as the system has them) with its owner,
    mode and, for a file, its bytes."""
    found = {}
    for name in os.listdir(os.fsencode(path)):
        full = os.path.join(os.fsencode(path), name)
        info = os.lstat(full)
        content = None
        if stat.S_ISREG(info.st_mode):
            with open(full, "rb") as f:
                content = f.read()
        found[name] = (info.st_uid, stat.S_IMODE(info.st_mode), content)
    return found


def assert_no_twin(path):
    twins = [n for n in os.listdir(os.fsencode(path)) if n.startswith(b".tarnwick-")]
    assert twins == [], "a temporary twin was left: %r" % twins


def assert_shown(box, text):
    assert box.caption == "Tarnwick"
    assert box.text == text
    assert box.buttons == ["OK"]


# ---- Qt's option names are the program's arguments -----------------------------

QT_OPTIONS = ["-reverse", "-style", "-title", "-geometry", "-platform", "--reverse",
              "-nograb", "-display", "-session"]


@pytest.mark.parametrize("name", QT_OPTIONS)
def test_a_toolkit_option_after_double_dash_is_a_macro_name(server, session, folder, start, name):
    before = files_in(folder.path)
    run = start(folder, "--", name)
    box = session.wait_for_message()
    assert not server.has_window("Morvessa")
    run.answer_message()
    assert_shown(box, 'Cannot read the macro "%s": No such file or directory' % name)
    assert run.wait() == 1, run.output
    # Refused before the work file is touched.
    assert files_in(folder.path) == before


@pytest.mark.parametrize("args, text", [
    (["--style=fusion"], 'Unknown option "--style=fusion".'),
    (["-reverse"], 'Unknown option "-reverse".'),
    (["--", "-reverse", "-nograb"],
     "Tarnwick starts from one macro at most, but was given 2 arguments."),
])
def test_toolkit_options_are_refused_as_the_programs_own(server, session, folder, start, args,
                                                         text):
    before = files_in(folder.path)
    run = start(folder, *args)
    box = session.wait_for_message()
    run.answer_message()
    assert_shown(box, text + "\n\nUsage: tarnwick [--help | --version | MACRO]")
    assert run.wait() == 2, run.output
    assert files_in(folder.path) == before


# ---- A name that is not UTF-8 -----------------------------------------------------

def test_a_start_macro_whose_name_is_not_utf8_gives_no_new_file(server, session, folder, start):
    macros = tempfile.mkdtemp(prefix="tarnwick-macros-")
    try:
        given = os.path.join(os.fsencode(macros), b"caf\xe9.bas")
        with open(given, "wb") as f:
            f.write(harness.golden("initial.bas"))
        before = files_in(macros)
        run = start(folder, os.fsdecode(given))
        run.wait_for_window()
        run.key("ctrl+s")
        dialog = server.find_window("Save As", run=run)
        run.focus(dialog)
        # On its folder, with no name filled in: Return chooses nothing.
        assert session.field_text("Save As", "File name:") == ""
        run.key("Return")
        run.key("Escape")
        server.wait_gone(dialog)
        run.focus(run.window)
        run.key("ctrl+x")
        box = session.wait_for_message()
        run.answer_message()
        assert_shown(box, "Macro has not been written!")
        assert run.wait() == 0, run.output
        assert files_in(macros) == before
        assert sorted(files_in(folder.path)) == [b"MySettings.dat", b"tarnwick"]
    finally:
        shutil.rmtree(macros, ignore_errors=True)


# ---- The program's folder moved while the window is open ------------------------------

def test_a_moved_program_folder_is_said_so_and_nothing_is_delivered(server, session, folder,
                                                                   start):
    with open(folder.file("MySettings.bas"), "wb") as f:
        f.write(b"an earlier macro\r\n")
    os.chmod(folder.file("MySettings.bas"), 0o640)
    run = start(folder)
    run.wait_for_window()
    moved = folder.path + "-moved"
    os.rename(folder.path, moved)
    os.mkdir(folder.path)  # another folder at the old path, which must stay empty
    try:
        run.key("ctrl+w")
        box = session.wait_for_message()
        run.answer_message()
        assert_shown(box, 'Cannot copy the work file "%s": its folder was moved or removed'
                     % folder.file("MySettings.dat"))
        assert run.wait() == 1, run.output
        assert os.listdir(folder.path) == []
        after = files_in(moved)
        me = os.geteuid()
        assert after[b"MySettings.bas"] == (me, 0o640, b"an earlier macro\r\n")
        assert sorted(after) == [b"MySettings.bas", b"MySettings.dat", b"tarnwick"]
        assert_no_twin(moved)
    finally:
        shutil.rmtree(moved, ignore_errors=True)


# ---- The user's Qt configuration ---------------------------------------------------------

@pytest.mark.parametrize("earlier", [None, b"[FileDialog]\nhistory=file:///somewhere\n"])
def test_the_save_dialog_leaves_the_users_configuration_alone(server, session, folder, start,
                                                              earlier):
    config = os.path.join(session.home, ".config")
    conf = os.path.join(config, "QtProject.conf")
    os.makedirs(config, exist_ok=True)
    if earlier is not None:
        with open(conf, "wb") as f:
            f.write(earlier)
    elif os.path.exists(conf):
        os.remove(conf)
    try:
        run = start(folder)
        run.wait_for_window()
        # Opened, cancelled, then opened again to choose: both times it
        # reads and writes its state in a run that keeps it.
        run.key("ctrl+s")
        dialog = server.find_window("Save As", run=run)
        run.focus(dialog)
        run.key("Escape")
        server.wait_gone(dialog)
        run.focus(run.window)
        target = folder.file("chosen.bas")
        run.key("ctrl+s")
        run.focus(server.find_window("Save As", run=run))
        run.key("ctrl+a")
        run.type(target)
        run.key("Return")
        box = session.wait_for_message()
        run.answer_message()
        assert_shown(box, "Macro has been written to " + target)
        assert run.wait() == 0, run.output
        assert files_in(folder.path)[b"chosen.bas"][2] == harness.golden("initial.bas")
        assert_no_twin(folder.path)
        if earlier is None:
            assert not os.path.exists(conf)
        else:
            with open(conf, "rb") as f:
                assert f.read() == earlier
        assert not os.path.exists(conf + ".lock")
    finally:
        if os.path.exists(conf):
            os.remove(conf)
