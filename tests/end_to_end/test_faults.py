"""The real program against every fault we can make on this machine.

A failure is shown in a message box captioned "Tarnwick" whose text names the
path and the reason; the run ends with status 1; no success message comes
first; the destination keeps its earlier bytes or stays missing; the work file
holds what it should. Names that are merely unusual must simply work, and the
success message must name them exactly as they were typed.

The message boxes are read through the accessibility tree (accessibility.py),
the way a screen reader reads them.
"""

import contextlib
import errno
import os
import pwd
import shutil
import socket
import stat
import subprocess
import tempfile
import time

import pytest

import accessibility
import harness
from harness import assert_same_bytes, golden

PROGRAM = os.environ["TARNWICK_PROGRAM"]

EARLIER = b"an earlier macro\r\n"
THESIS = b"someone else's thesis\r\n"


# Why a name is not a file the program may use.
IS_A_LINK = "it is a link, not a file of its own"
HAS_ANOTHER_NAME = "it has another name (a hard link)"
IS_A_FIFO = "it is a FIFO (a named pipe), not a file"
IS_A_SOCKET = "it is a socket, not a file"
IS_A_DEVICE = "it is a device, not a file"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=None):
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


# The names of the folders and files that must simply work.
UNUSUAL_NAMES = [
    ("spaces", "a folder with spaces", "a macro with spaces.bas"),
    ("accents", "dossier é", "résumé.bas"),
    ("sharp s", "Straße", "Maß.bas"),
    ("Han", "漢字", "漢.bas"),
    ("leading dash", "-folder", "-macro.bas"),
]


def work_file_folder_instead(t, folder):
    os.mkdir(folder.file("MySettings.dat"))

    def check():
        assert os.listdir(folder.file("MySettings.dat")) == []
    return check


def work_file_link_to_a_missing_folder(t, folder):
    target = folder.file("missing/MySettings.dat")
    os.symlink(target, folder.file("MySettings.dat"))

    def check():
        assert os.readlink(folder.file("MySettings.dat")) == target
        assert not os.path.exists(folder.file("missing"))
    return check


def work_file_link_to_another_file(t, folder):
    other = t.other_file()
    os.symlink(other, folder.file("MySettings.dat"))

    def check():
        assert read(other) == THESIS
    return check


def work_file_second_name_of_another_file(t, folder):
    other = t.other_file()
    os.link(other, folder.file("MySettings.dat"))

    def check():
        assert read(other) == THESIS
    return check


def work_file_fifo(t, folder):
    os.mkfifo(folder.file("MySettings.dat"))

    def check():
        assert stat.S_ISFIFO(os.lstat(folder.file("MySettings.dat")).st_mode)
    return check


def work_file_link_to_dev_zero(t, folder):
    os.symlink("/dev/zero", folder.file("MySettings.dat"))

    def check():
        assert stat.S_ISCHR(os.stat("/dev/zero").st_mode)
    return check


def work_file_a_socket(t, folder):
    bound = socket.socket(socket.AF_UNIX)
    bound.bind(folder.file("MySettings.dat"))
    t.addCleanup(bound.close)

    def check():
        assert stat.S_ISSOCK(os.lstat(folder.file("MySettings.dat")).st_mode)
    return check


def work_file_a_device(t, folder):
    # The same device as /dev/full; only root may make one.
    os.mknod(folder.file("MySettings.dat"), 0o666 | stat.S_IFCHR, os.makedev(1, 7))

    def check():
        assert stat.S_ISCHR(os.lstat(folder.file("MySettings.dat")).st_mode)
    return check


NOT_THE_WORK_FILE = [
    ("MySettings.dat is a folder", work_file_folder_instead, "it is a folder"),
    ("MySettings.dat links to a missing folder", work_file_link_to_a_missing_folder, IS_A_LINK),
    ("MySettings.dat links to another file", work_file_link_to_another_file, IS_A_LINK),
    ("MySettings.dat is a second name of another file", work_file_second_name_of_another_file,
     HAS_ANOTHER_NAME),
    ("MySettings.dat is a FIFO", work_file_fifo, IS_A_FIFO),
    ("MySettings.dat links to /dev/zero", work_file_link_to_dev_zero, IS_A_LINK),
    ("MySettings.dat is a socket", work_file_a_socket, IS_A_SOCKET),
    ("MySettings.dat is a device", work_file_a_device, IS_A_DEVICE),
]


def killed_at_once(t, run):
    pass


def killed_while_waiting(t, run):
    run.wait_for_window()


def killed_just_after_write_macro(t, run):
    run.wait_for_window()
    run.key("ctrl+w")


def killed_at_the_success_message(t, run):
    killed_just_after_write_macro(t, run)
    t.session.wait_for_message()


# Where the kill comes, and what the destination may hold after it.
KILLS = [("at once", killed_at_once, [EARLIER]),
         ("while the window waits", killed_while_waiting, [EARLIER]),
         ("just after Write Macro", killed_just_after_write_macro,
          [EARLIER, golden("initial.bas")]),
         ("at the success message", killed_at_the_success_message, [golden("initial.bas")])]


def bas_link_to_another_file(t, folder):
    other = t.other_file()
    os.symlink(other, folder.file("MySettings.bas"))

    def check():
        assert read(other) == THESIS
    return check


def bas_link_to_dev_null(t, folder):
    os.symlink("/dev/null", folder.file("MySettings.bas"))

    def check():
        assert stat.S_ISCHR(os.lstat("/dev/null").st_mode)
    return check


def bas_fifo(t, folder):
    os.mkfifo(folder.file("MySettings.bas"))

    def check():
        assert stat.S_ISFIFO(os.lstat(folder.file("MySettings.bas")).st_mode)
    return check


def bas_a_socket(t, folder):
    bound = socket.socket(socket.AF_UNIX)
    bound.bind(folder.file("MySettings.bas"))
    t.addCleanup(bound.close)

    def check():
        assert stat.S_ISSOCK(os.lstat(folder.file("MySettings.bas")).st_mode)
    return check


# What is made there, and the reason of the refusal (None: the macro replaces it).
NOT_A_REGULAR_BAS = [("a link to another file", bas_link_to_another_file, None),
                     ("a link to /dev/null", bas_link_to_dev_null, None),
                     ("a FIFO", bas_fifo, IS_A_FIFO),
                     ("a socket", bas_a_socket, IS_A_SOCKET)]


def missing_folder(t, folder):
    return folder.file("missing/chosen.bas"), "No such file or directory"


def read_only_file(t, folder):
    os.mkdir(folder.file("chosen"))
    write(folder.file("chosen/read only.bas"), EARLIER, 0o444)
    return folder.file("chosen/read only.bas"), "the file is read-only"


def full_disk(t, folder):
    disk = folder.file("disk")
    t.mount_full_disk(disk)
    write(os.path.join(disk, "chosen.bas"), EARLIER)
    t.fill(disk)
    return os.path.join(disk, "chosen.bas"), "No space left on device"


def beside(path):
    """The bytes of the files in the folder of `path`."""
    here = os.path.dirname(path)
    return {name: read(os.path.join(here, name)) for name in os.listdir(here)}


SAVE_AS_FAILURES = [
    ("into a missing folder", missing_folder),
    ("onto a read-only file", read_only_file),
    ("onto a full disk", full_disk),
]


def chosen_folder(t, folder):
    os.mkdir(folder.file("chosen.bas"))
    return folder.file("chosen.bas")


def chosen_too_long(t, folder):
    return folder.file("n" * 300 + "/chosen.bas")


NOTHING_CHOSEN = [("a folder", chosen_folder), ("a path too long", chosen_too_long)]


class TestFaults:
    @pytest.fixture(autouse=True)
    def _on_the_server(self, server, session, cleanup):
        """The module's X server and accessibility session; addCleanup as
        the test's own."""
        self.server = server
        self.session = session
        self.addCleanup = cleanup

    def new_folder(self):
        folder = harness.ProgramFolder(PROGRAM)
        self.addCleanup(folder.remove)
        return folder

    @contextlib.contextmanager
    def running(self, folder, session=None, user=None, file_size_limit=None):
        """A run of the program in `folder`, killed at the end if it still runs."""
        run = harness.Run(self.server, folder, user=user, env=(session or self.session).env(),
                          file_size_limit=file_size_limit)
        try:
            yield run
        finally:
            run.kill()

    def wait_until(self, condition, what, timeout=harness.TIMEOUT, report=True):
        """Polls `condition`; when it stays false, fails with the state of
        everything on the server (unless a failure is an answer, `report`)."""
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                pytest.fail("waited in vain for %s%s"
                            % (what, "\n" + self.server.report() if report else ""))
            time.sleep(0.1)

    def save_as(self, run, path):
        """Ctrl+S, the path into the Save dialog's name field, and Return.

        A path of ASCII letters is typed. For a letter the keyboard lacks,
        xdotool maps a key to it for the moment of one key press, and on
        this X server the program may see the key without the letter; such
        a path goes into the field the way an on-screen keyboard puts text
        there, through the field's accessible interface."""
        run.key("ctrl+s")
        run.focus(self.server.find_window("Save As", run=run))
        if path.isascii():
            run.key("ctrl+a")
            run.type(path)
        else:
            self.session.set_field_text("Save As", "File name:", path)
        field = lambda: self.session.field_text("Save As", "File name:")
        try:
            self.wait_until(lambda: field() == path, "the typed path")
        except pytest.fail.Exception as error:
            pytest.fail("the Save dialog's name field holds %r, not %r\n%s"
                        % (field(), path, error))
        run.key("Return")

    def answer(self, run, session=None, other_than=None):
        """Reads the next message box, then presses its default button."""
        box = (session or self.session).wait_for_message(other_than)
        run.answer_message()
        return box

    def assert_shown(self, box, text, buttons=("OK",)):
        assert box.caption == "Tarnwick"
        assert box.text == text
        assert box.buttons == list(buttons)

    # ---- The work file cannot be opened: the window never shows. ----------

    def assert_fails_at_start(self, run, folder, reason, session=None):
        box = (session or self.session).wait_for_message()
        assert not self.server.has_window("Morvessa")
        run.answer_message()
        self.assert_shown(box, 'Cannot open the work file "%s": %s'
                          % (folder.file("MySettings.dat"), reason))
        assert run.wait() == 1, run.output
        # Said on standard error too, for the terminal that started it.
        assert box.text in run.output, run.output

    def other_file(self):
        """A file outside the program's folder, on the same disk: someone
        else's, which nothing the program does may change."""
        where = tempfile.mkdtemp(prefix="tarnwick-other-")
        self.addCleanup(shutil.rmtree, where, ignore_errors=True)
        path = os.path.join(where, "thesis.txt")
        write(path, THESIS)
        return path

    @pytest.mark.parametrize("prepare, reason", [row[1:] for row in NOT_THE_WORK_FILE],
                             ids=[row[0] for row in NOT_THE_WORK_FILE])
    def test_a_work_file_that_is_not_the_programs_own_ends_the_run_before_the_window(
            self, prepare, reason):
        """Anything but a regular file of one name at MySettings.dat is
        refused before a byte anywhere changes; a FIFO or a device is not
        waited for (the message comes within the harness's bounded wait)."""
        if prepare is work_file_a_device and os.geteuid() != 0:
            pytest.skip("only root may make a device")
        folder = self.new_folder()
        write(folder.file("MySettings.bas"), EARLIER)
        check = prepare(self, folder)
        with self.running(folder) as run:
            self.assert_fails_at_start(run, folder, reason)
        assert read(folder.file("MySettings.bas")) == EARLIER
        assert sorted(os.listdir(folder.path)) == ["MySettings.bas", "MySettings.dat", "tarnwick"]
        check()

    # ---- An office: the program's folder cannot hold a user's files. -----

    def group_members(self):
        """The two users of the group "tarnwick-share" (made when missing, as
        the fault tests make them), as password entries."""
        if os.geteuid() != 0:
            pytest.skip("needs root to act as two users of one group")
        subprocess.run(
            ["flock", "/tmp/tarnwick-test-users.lock", "sh", "-c",
             "getent group tarnwick-share >/dev/null || groupadd tarnwick-share; "
             "for u in tarnwick-ann tarnwick-bob; do id -u $u >/dev/null 2>&1 || "
             "useradd --no-create-home --gid tarnwick-share --shell /usr/sbin/nologin $u; done"],
            check=True, capture_output=True)
        return pwd.getpwnam("tarnwick-ann"), pwd.getpwnam("tarnwick-bob")

    def member(self, user):
        """A session of `user`'s own, whose home holds her data folder. A
        program finds the accessibility bus of the session started last, as
        it starts: each member's session is started just before her run."""
        session = accessibility.Session(self.server, account=str(user.pw_uid))
        self.addCleanup(session.stop)
        return session

    def group_folder(self, group, mode):
        folder = self.new_folder()
        os.chown(folder.path, 0, group)
        os.chmod(folder.path, mode)
        return folder

    @contextlib.contextmanager
    def running_as(self, user, session, folder):
        run = harness.Run(self.server, folder, user=str(user.pw_uid), group=str(user.pw_gid),
                          env=session.env())
        try:
            yield run
        finally:
            run.kill()

    def window_of(self, run):
        """The window of `run` itself, among the windows of others' runs."""
        deadline = time.monotonic() + harness.TIMEOUT
        while time.monotonic() < deadline:
            ids = self.server.xdotool("search", "--all", "--onlyvisible", "--pid", str(run.process.pid),
                                      "--name", "^Morvessa$", check=False)
            if ids:
                run.window = ids.splitlines()[-1]
                run.focus(run.window)
                return
            assert run.process.poll() is None, run.output
            time.sleep(0.05)
        pytest.fail("no window of the run\n" + self.server.report())

    def write_macro(self, run, session, where):
        """Ctrl+W in the run's window: success, naming MySettings.bas in
        `where`, which holds the initial macro. Without `session` (one that
        a later session's start has taken from the program) the box is
        answered unread."""
        run.focus(run.window)
        run.key("ctrl+w")
        if session is None:
            run.answer_message()
        else:
            box = self.answer(run, session)
            self.assert_shown(box,
                              "Macro has been written to " + os.path.join(where, "MySettings.bas"))
        assert run.wait() == 0, run.output
        assert_same_bytes(read(os.path.join(where, "MySettings.bas")), golden("initial.bas"))

    @staticmethod
    def data_folder(session):
        """Where a user's files go when the program's folder cannot hold them."""
        return os.path.join(session.home, ".local", "share", "tarnwick")

    @staticmethod
    def states(folder, names=("MySettings.bas", "MySettings.dat")):
        """Bytes, owner, mode and inode of each name."""
        found = {}
        for name in names:
            info = os.lstat(folder.file(name))
            found[name] = (read(folder.file(name)), info.st_uid, stat.S_IMODE(info.st_mode),
                           info.st_ino)
        return found

    @pytest.mark.parametrize("mode", [0o3775, 0o2775], ids=["3775", "2775"])
    def test_each_member_of_a_group_folder_gets_her_own_macro(self, mode):
        """The first member writes her macro in the group's folder; the
        second member's goes to her own data folder, and the first member's
        files keep their bytes, owner, mode and inode."""
        ann, bob = self.group_members()
        folder = self.group_folder(ann.pw_gid, mode)
        anns = self.member(ann)
        with self.running_as(ann, anns, folder) as run:
            self.window_of(run)
            self.write_macro(run, anns, folder.path)
        before = self.states(folder)
        assert before["MySettings.dat"][1:3] == (ann.pw_uid, 0o600)
        bobs = self.member(bob)
        with self.running_as(bob, bobs, folder) as run:
            self.window_of(run)
            self.write_macro(run, bobs, self.data_folder(bobs))
        assert self.states(folder) == before
        assert os.stat(self.data_folder(bobs)).st_uid == bob.pw_uid
        assert stat.S_IMODE(os.stat(self.data_folder(bobs)).st_mode) == 0o700
        assert not os.path.exists(self.data_folder(anns))

    def test_two_members_with_windows_open_at_once_each_write_their_own(self):
        """Both names free: the first to start keeps the group's folder, the
        second's window opens beside hers with her files in her own folder,
        and each writes in any order."""
        ann, bob = self.group_members()
        folder = self.group_folder(ann.pw_gid, 0o3775)
        anns = self.member(ann)
        with self.running_as(ann, anns, folder) as first:
            self.window_of(first)
            bobs = self.member(bob)
            with self.running_as(bob, bobs, folder) as second:
                self.window_of(second)
                self.write_macro(second, bobs, self.data_folder(bobs))
            self.write_macro(first, None, folder.path)
        assert os.stat(folder.file("MySettings.bas")).st_uid == ann.pw_uid
        assert not os.path.exists(self.data_folder(anns))

    def test_links_planted_in_a_group_folder_harm_none_of_the_users_files(self):
        """A program folder shared by a group (2775): another member plants
        MySettings.dat and MySettings.bas as links to the user's own files.
        The user, here "nobody", starts the program: her files go to her own
        data folder, both of hers keep their bytes, and the links stay."""
        if os.geteuid() != 0:
            pytest.skip("needs root to act as two users")
        user = pwd.getpwnam("nobody")
        session = self.member(user)
        home = tempfile.mkdtemp(prefix="tarnwick-home-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        os.chown(home, user.pw_uid, user.pw_gid)
        own = {}
        for name in ("thesis.txt", "notes.txt"):
            own[name] = b"nobody's own " + name.encode() + b"\r\n"
            write(os.path.join(home, name), own[name])
            os.chown(os.path.join(home, name), user.pw_uid, user.pw_gid)
        folder = self.group_folder(user.pw_gid, 0o2775)
        os.symlink(os.path.join(home, "thesis.txt"), folder.file("MySettings.dat"))
        os.symlink(os.path.join(home, "notes.txt"), folder.file("MySettings.bas"))
        with self.running_as(user, session, folder) as run:
            self.window_of(run)
            self.write_macro(run, session, self.data_folder(session))
        for name, data in own.items():
            assert read(os.path.join(home, name)) == data
        for name in ("MySettings.dat", "MySettings.bas"):
            assert os.path.islink(folder.file(name))

    def test_a_program_folder_the_user_may_not_write_sends_her_files_to_her_own(self):
        """Installed for everyone: root's folder, which the user may enter
        and read but not write. Her window opens and her macro goes to her
        data folder; nothing is made in the program's folder."""
        if os.geteuid() != 0:
            pytest.skip("needs root to make a folder this user may not write")
        user = pwd.getpwnam("nobody")
        session = self.member(user)
        folder = self.new_folder()
        os.chmod(folder.path, 0o755)
        with self.running_as(user, session, folder) as run:
            self.window_of(run)
            self.write_macro(run, session, self.data_folder(session))
        assert os.listdir(folder.path) == ["tarnwick"]

    def test_a_program_folder_root_may_not_write_sends_roots_files_to_roots_own(self):
        """An immutable folder, which even root cannot write."""
        if os.geteuid() != 0:
            pytest.skip("needs root to make a folder immutable")
        folder = self.new_folder()
        if subprocess.run(["chattr", "+i", folder.path], capture_output=True).returncode != 0:
            pytest.skip("this file system has no immutable folders")
        self.addCleanup(subprocess.run, ["chattr", "-i", folder.path], capture_output=True)
        with self.running(folder) as run:
            run.wait_for_window()
            self.write_macro(run, self.session, self.data_folder(self.session))
        assert os.listdir(folder.path) == ["tarnwick"]

    def test_a_second_copy_in_the_same_folder_fails_at_start(self):
        folder = self.new_folder()
        with self.running(folder) as first:
            first.wait_for_window()
            with self.running(folder) as second:
                box = self.session.wait_for_message()
                assert (len(self.server.xdotool(
                    "search", "--onlyvisible", "--name", "^Morvessa$").split())) == 1
                second.answer_message()
                # The lock says some program holds the file, not which one.
                self.assert_shown(box, 'Cannot open the work file "%s": another program is using it'
                                  % folder.file("MySettings.dat"))
                assert second.wait() == 1, second.output
            # The first copy goes on as if nothing had happened.
            first.focus(first.window)
            first.key("ctrl+w")
            self.assert_shown(self.answer(first),
                              "Macro has been written to " + folder.file("MySettings.bas"))
            assert first.wait() == 0, first.output
        assert_same_bytes(golden("initial.bas"), read(folder.file("MySettings.bas")))
        assert_same_bytes(golden("initial.bas"), read(folder.file("MySettings.dat")))

    @pytest.mark.parametrize("reach, outcomes", [row[1:] for row in KILLS],
                             ids=[row[0] for row in KILLS])
    def test_a_killed_run_leaves_the_macro_whole_and_the_next_start_empties_the_work_file(
            self, reach, outcomes):
        """SIGKILL at moments from the start to the success message; where
        exactly each falls does not matter: whatever it interrupted, the
        destination holds its earlier bytes or the whole macro."""
        folder = self.new_folder()
        write(folder.file("MySettings.bas"), EARLIER)
        write(folder.file("MySettings.dat"), b"what an earlier run left\r\n")
        with self.running(folder) as run:
            reach(self, run)
        assert read(folder.file("MySettings.bas")) in outcomes
        with self.running(folder) as run:
            run.wait_for_window()
            assert read(folder.file("MySettings.dat")) == b""
            run.key("ctrl+x")
            self.assert_shown(self.answer(run), "Macro has not been written!")
            assert run.wait() == 0, run.output

    # ---- The macro cannot be written or delivered. --------------------------

    def test_the_work_file_on_a_full_disk_fails_write_macro(self):
        """The program folder on a small disk, filled once the program is on it."""
        parent = self.new_folder()
        disk = parent.file("disk")
        self.mount_full_disk(disk, size="16m")
        folder = harness.ProgramFolder(PROGRAM, path=disk)
        write(folder.file("MySettings.bas"), EARLIER)
        self.fill(disk)
        with self.running(folder) as run:
            run.wait_for_window()
            run.key("ctrl+w")
            self.assert_shown(self.answer(run),
                              'Cannot write the work file "%s": No space left on device'
                              % folder.file("MySettings.dat"))
            assert run.wait() == 1, run.output
        assert read(folder.file("MySettings.bas")) == EARLIER
        assert sorted(os.listdir(disk)) == ["MySettings.bas", "MySettings.dat", "filler",
                                            "tarnwick"]

    def test_a_file_size_limit_fails_write_macro_with_its_reason(self):
        """ulimit -f: the write past the limit fails and is shown, where the
        system would otherwise end the program (SIGXFSZ) with nothing said."""
        folder = self.new_folder()
        write(folder.file("MySettings.bas"), EARLIER)
        with self.running(folder, file_size_limit=4096) as run:
            run.wait_for_window()
            run.key("ctrl+w")
            self.assert_shown(self.answer(run), 'Cannot write the work file "%s": File too large'
                              % folder.file("MySettings.dat"))
            assert run.wait() == 1, run.output
        assert read(folder.file("MySettings.bas")) == EARLIER
        assert read(folder.file("MySettings.dat")) == golden("initial.bas")[:4096]

    @pytest.mark.parametrize("prepare, reason", [row[1:] for row in NOT_A_REGULAR_BAS],
                             ids=[row[0] for row in NOT_A_REGULAR_BAS])
    def test_mysettings_bas_that_is_not_a_regular_file(self, prepare, reason):
        """A link at MySettings.bas is replaced by the macro itself, never
        followed; a FIFO or a socket there is refused and stays what it is."""
        folder = self.new_folder()
        check = prepare(self, folder)
        bas = folder.file("MySettings.bas")
        with self.running(folder) as run:
            run.wait_for_window()
            run.key("ctrl+w")
            if reason is None:
                self.assert_shown(self.answer(run), "Macro has been written to " + bas)
                assert run.wait() == 0, run.output
            else:
                self.assert_shown(self.answer(run),
                                  'Cannot write the macro to "%s": %s' % (bas, reason))
                assert run.wait() == 1, run.output
        if reason is None:
            assert not os.path.islink(bas)
            assert_same_bytes(golden("initial.bas"), read(bas))
            assert stat.S_IMODE(os.stat(bas).st_mode) & 0o111 == 0
        assert sorted(os.listdir(folder.path)) == ["MySettings.bas", "MySettings.dat", "tarnwick"]
        check()

    # What Save As refuses when chosen, without asking: (name, what the
    # chosen name is made of in the program folder, the reason).
    NOT_TO_ASK_ABOUT = [
        ("a link to a device", lambda folder: os.symlink("/dev/null", folder.file("chosen.bas")),
         IS_A_DEVICE),
        ("the program itself", lambda folder: folder.program, "it is the program itself"),
        ("a link to the program",
         lambda folder: os.symlink(folder.program, folder.file("chosen.bas")),
         "it is the program itself"),
        ("a second name of the program",
         lambda folder: os.link(folder.program, folder.file("chosen.bas")),
         "it is the program itself"),
    ]

    @pytest.mark.parametrize("make, reason", [row[1:] for row in NOT_TO_ASK_ABOUT],
                             ids=[row[0] for row in NOT_TO_ASK_ABOUT])
    def test_save_as_onto_what_is_not_a_file_of_its_own_is_refused_unasked(self, make, reason):
        folder = self.new_folder()
        chosen = make(folder) or folder.file("chosen.bas")
        before = os.lstat(chosen)
        program = read(folder.program)
        with self.running(folder) as run:
            run.wait_for_window()
            self.save_as(run, chosen)
            self.assert_shown(self.answer(run),
                              'Cannot write the macro to "%s": %s' % (chosen, reason))
            assert run.wait() == 1, run.output
        after = os.lstat(chosen)
        assert (after.st_ino, after.st_mode) == (before.st_ino, before.st_mode)
        assert read(folder.program) == program
        assert stat.S_ISCHR(os.lstat("/dev/null").st_mode)

    def test_a_file_swapped_while_the_user_is_asked_is_not_replaced(self):
        """While "Replace existing file?" is open, the chosen file is moved
        away and a link to someone else's file put at its name; Yes then
        replaces neither."""
        folder = self.new_folder()
        chosen = folder.file("chosen.bas")
        write(chosen, EARLIER)
        other = self.other_file()
        with self.running(folder) as run:
            run.wait_for_window()
            self.save_as(run, chosen)
            question = self.session.wait_for_message()
            self.assert_shown(question, "Replace existing file?", ("Yes", "No"))
            os.rename(chosen, folder.file("moved away.bas"))
            os.symlink(other, chosen)
            run.answer_message()  # Yes
            self.assert_shown(self.answer(run, other_than=question),
                              'Cannot write the macro to "%s": it was replaced after it was chosen'
                              % chosen)
            assert run.wait() == 1, run.output
        assert read(other) == THESIS
        assert read(folder.file("moved away.bas")) == EARLIER
        assert os.readlink(chosen) == other

    def mount_full_disk(self, path, size="64k"):
        """A small file system on `path`; skips the test if it cannot be mounted."""
        os.mkdir(path)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s,mode=0755" % size,
                                  "tarnwick-test", path], capture_output=True, text=True)
        if mounted.returncode != 0:
            pytest.skip("cannot mount a small disk: " + mounted.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", path], check=False)

    def fill(self, path):
        filler = os.open(os.path.join(path, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(filler, b"f" * 4096) > 0:
                pass
        except OSError as error:
            assert error.errno == errno.ENOSPC
        finally:
            os.close(filler)

    @pytest.mark.parametrize("prepare", [row[1] for row in SAVE_AS_FAILURES],
                             ids=[row[0] for row in SAVE_AS_FAILURES])
    def test_save_as_failures_leave_the_destination_as_it_was(self, prepare):
        folder = self.new_folder()
        destination, reason = prepare(self, folder)
        existed = os.path.exists(destination)
        before = beside(destination) if existed else None
        with self.running(folder) as run:
            run.wait_for_window()
            self.save_as(run, destination)
            question = None
            if existed:
                question = self.answer(run)  # Yes, the default
                self.assert_shown(question, "Replace existing file?", ("Yes", "No"))
            self.assert_shown(self.answer(run, other_than=question),
                              'Cannot write the macro to "%s": %s' % (destination, reason))
            assert run.wait() == 1, run.output
        if existed:
            # All beside the destination as it was: no twin is left either.
            assert beside(destination) == before
        else:
            assert not os.path.exists(destination)
        assert_same_bytes(golden("initial.bas"), read(folder.file("MySettings.dat")))
        assert not os.path.exists(folder.file("MySettings.bas"))

    @pytest.mark.parametrize("prepare", [row[1] for row in NOTHING_CHOSEN],
                             ids=[row[0] for row in NOTHING_CHOSEN])
    def test_save_as_that_chooses_nothing_writes_nothing(self, prepare):
        """A folder typed into the dialog opens it instead of being returned.
        A path longer than the system allows cannot be tested for an existing
        file, and such a failure of the choice means: no destination, and
        nothing said. Either way the window stays, and Exit No Save works."""
        folder = self.new_folder()
        path = prepare(self, folder)
        with self.running(folder) as run:
            run.wait_for_window()
            self.save_as(run, path)
            self.close_save_dialog(run)
            run.focus(run.window)
            run.key("ctrl+x")
            # Had anything been said before, that box would be read here.
            self.assert_shown(self.answer(run), "Macro has not been written!")
            assert run.wait() == 0, run.output
        assert read(folder.file("MySettings.dat")) == b""
        assert not os.path.exists(folder.file("MySettings.bas"))
        assert not os.path.isfile(path)

    def close_save_dialog(self, run):
        """Escape until the Save dialog is gone: the first one may only close
        the name field's list of completions."""
        for _ in range(3):
            try:
                self.wait_until(lambda: not self.server.has_window("Save As"), "", timeout=2,
                                report=False)
                return
            except pytest.fail.Exception:
                run.key("Escape")
        pytest.fail("the Save dialog did not close")

    # ---- Unusual names work, and the message names them as typed. ----------

    @pytest.mark.parametrize("folder_name, file_name", [row[1:] for row in UNUSUAL_NAMES],
                             ids=[row[0] for row in UNUSUAL_NAMES])
    def test_save_as_to_unusual_names_in_unusual_folders(self, folder_name, file_name):
        folder = self.new_folder()
        os.mkdir(folder.file(folder_name))
        destination = os.path.join(folder.file(folder_name), file_name)
        with self.running(folder) as run:
            run.wait_for_window()
            self.save_as(run, destination)
            self.assert_shown(self.answer(run), "Macro has been written to " + destination)
            assert run.wait() == 0, run.output
        assert_same_bytes(golden("initial.bas"), read(destination))
        assert os.listdir(folder.file(folder_name)) == [file_name]
        assert read(folder.file("MySettings.dat")) == read(destination)
        assert not os.path.exists(folder.file("MySettings.bas"))

