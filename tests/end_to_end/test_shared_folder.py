"""The real program in a real X server, where what it is given is not what it
seems: toolkit plugins and a qt.conf planted in its folder, Qt's own option
names as the names of macros, a name that is not UTF-8, its folder or its
program file moved while the window is open, and a user's Qt configuration
that the Save dialog must leave alone.

Each case checks the message (read through the accessibility tree), the exit
status, and every file afterwards: its bytes, owner and mode, and that no
temporary twin is left.
"""

import os
import re
import shutil
import stat
import subprocess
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


def write_the_initial_macro(run, session, folder):
    """Ctrl+W in a run of untouched choices: the message names MySettings.bas
    in `folder`, the program ends, and the file holds the initial macro."""
    run.key("ctrl+w")
    box = session.wait_for_message()
    run.answer_message()
    assert_shown(box, "Macro has been written to " + folder.file("MySettings.bas"))
    assert run.wait() == 0, run.output
    assert folder.read("MySettings.bas") == harness.golden("initial.bas")


# ---- Nothing in the program's folder is code or configuration -------------------

# Every folder a toolkit plugin is looked for in; the planted plugin is the
# platform theme "tarnwickmark", which leaves a mark when it is loaded.
PLUGIN_FOLDERS = ["platforms", "platformthemes", "imageformats", "iconengines", "accessible",
                  "platforminputcontexts", "styles", "xcbglintegrations", "generic"]
TEMPORARY = re.compile(r"^(\.tarnwick-[0-9a-f]{8}\.tmp|#\d+)$")


def plant_plugin(plugins):
    for name in PLUGIN_FOLDERS:
        os.makedirs(os.path.join(plugins, name), exist_ok=True)
        shutil.copy(os.environ["TARNWICK_MARK_PLUGIN"],
                    os.path.join(plugins, name, "libtarnwickmark.so"))


def toolkit_plugins():
    return subprocess.run(["qtpaths6", "--query", "QT_INSTALL_PLUGINS"], check=True,
                          capture_output=True, text=True).stdout.strip()


def plant_qt_conf(folder, elsewhere):
    """A qt.conf in `folder` whose plugins are in `elsewhere`: the planted one,
    and the toolkit's own platform plugins, so that the window still opens."""
    plugins = os.path.join(elsewhere, "plugins")
    os.makedirs(os.path.join(plugins, "platformthemes"))
    shutil.copy(os.environ["TARNWICK_MARK_PLUGIN"],
                os.path.join(plugins, "platformthemes", "libtarnwickmark.so"))
    for name in ["platforms", "xcbglintegrations"]:
        os.symlink(os.path.join(toolkit_plugins(), name), os.path.join(plugins, name))
    for name in ["qt.conf", "qt6.conf"]:
        with open(os.path.join(folder, name), "w") as f:
            f.write("[Paths]\nPrefix=%s\nPlugins=%s\n" % (elsewhere, plugins))


# strace -xx writes every string as \xNN escapes, so that any byte of a name
# comes through.
HEX = r"(?:\\x[0-9a-f]{2})*"
CALL = re.compile(r"^(?:\d+ +)?(\w+)\((.*)$")
PATH_AFTER_FOLDER = re.compile(r'(AT_FDCWD(?:<%s>)?|\d+<(%s)>), "(%s)"' % (HEX, HEX, HEX))
QUOTED = re.compile(r'"(%s)"' % HEX)
OPEN_FILE = re.compile(r"\d+<(%s)>" % HEX)


def unescaped(text):
    return os.fsdecode(bytes.fromhex(text.replace("\\x", "")))


def paths_looked_at(log):
    """Every path that the calls in an `strace -f -y -xx` log name: in their
    arguments, relative to the folder a descriptor holds, and the files of
    the descriptors they use. The program runs in "/"."""
    found = set()
    for line in log.splitlines():
        call = CALL.match(line)
        if call is None:
            continue
        args = call.group(2)
        for descriptor, folder, name in PATH_AFTER_FOLDER.findall(args):
            base = folder if descriptor[0].isdigit() else "/"
            found.add(os.path.normpath(os.path.join(unescaped(base) if folder else base,
                                                    unescaped(name))))
        quoted = [unescaped(q) for q in QUOTED.findall(args)]
        if quoted and not args.startswith(("AT_FDCWD", "-")) and not OPEN_FILE.match(args):
            found.add(os.path.normpath(os.path.join("/", quoted[0])))
        found.update(os.path.normpath(q) for q in quoted if q.startswith("/"))
        found.update(os.path.normpath(unescaped(f).removesuffix(" (deleted)"))
                     for f in OPEN_FILE.findall(args))
    return found


@pytest.mark.parametrize("planted", ["plugin folders", "qt.conf"])
def test_a_whole_run_touches_nothing_in_its_folder_but_its_own_files(server, session, folder,
                                                                     cleanup, tmp_path, planted):
    if planted == "plugin folders":
        plant_plugin(folder.path)
    else:
        plant_qt_conf(folder.path, str(tmp_path / "toolkit"))
    mark = tmp_path / "mark"
    log = tmp_path / "strace.log"
    # The leak checker of a sanitizer build cannot work in a traced process
    # (whole_run_leaks runs the program without strace).
    asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    env = {**session.env(), "QT_QPA_PLATFORMTHEME": "tarnwickmark",
           "TARNWICK_PLUGIN_MARK": str(mark), "ASAN_OPTIONS": asan}
    run = harness.Run(server, folder, env=env,
                      wrapper=["strace", "-f", "-qq", "-y", "-xx", "-s", "4096", "-o", str(log),
                               "-e", "trace=%file,getdents64,fstat"])
    cleanup(run.kill)
    run.wait_for_window()
    write_the_initial_macro(run, session, folder)
    assert not mark.exists(), "the planted plugin was loaded"
    own = {folder.path, folder.program, folder.file("MySettings.dat"),
           folder.file("MySettings.bas")}
    inside = sorted(p for p in paths_looked_at(log.read_text(errors="replace"))
                    if p.startswith(folder.path + "/") or p == folder.path)
    assert inside, "the log names no file of the program: %s" % log
    others = [p for p in inside
              if p not in own and not TEMPORARY.match(os.path.basename(p))]
    assert others == [], "the run looked at more than its own files"


@pytest.mark.parametrize("variable", ["QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH"])
def test_a_plugin_folder_named_in_the_environment_is_not_read(server, session, folder, cleanup,
                                                              tmp_path, variable):
    plugins = tmp_path / "plugins"
    plant_plugin(str(plugins))
    mark = tmp_path / "mark"
    env = {**session.env(), variable: str(plugins), "QT_QPA_PLATFORMTHEME": "tarnwickmark",
           "TARNWICK_PLUGIN_MARK": str(mark)}
    run = harness.Run(server, folder, env=env)
    cleanup(run.process.stdout.close)
    cleanup(run.kill)
    run.wait_for_window()
    with open("/proc/%d/maps" % run.process.pid) as maps:
        mapped = maps.read()
    assert str(plugins) not in mapped, "a plugin of %s is mapped into the program" % variable
    assert not mark.exists(), "the plugin was loaded"
    write_the_initial_macro(run, session, folder)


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


def test_a_moved_program_file_changes_nothing_about_where_the_macro_goes(server, session, folder,
                                                                       start):
    run = start(folder)
    run.wait_for_window()
    # As another user who may write the folder would: the program file into
    # a folder of theirs beside it.
    os.mkdir(folder.file("elsewhere"))
    os.rename(folder.program, folder.file("elsewhere/tarnwick"))
    write_the_initial_macro(run, session, folder)
    assert sorted(os.listdir(folder.file("elsewhere"))) == ["tarnwick"]
    assert_no_twin(folder.path)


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
