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
import subprocess
import time
import unittest

import accessibility
import harness

PROGRAM = os.environ["TARNWICK_PROGRAM"]
GOLDEN = os.environ["TARNWICK_GOLDEN_DIR"]

EARLIER = b"an earlier macro\r\n"


def golden(name):
    with open(os.path.join(GOLDEN, name), "rb") as f:
        return f.read()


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


class FaultMatrixTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = harness.XServer()
        cls.session = accessibility.Session(cls.server)

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()
        cls.server.stop()

    def new_folder(self):
        folder = harness.ProgramFolder(PROGRAM)
        self.addCleanup(folder.remove)
        return folder

    @contextlib.contextmanager
    def running(self, folder, session=None, user=None):
        """A run of the program in `folder`, killed at the end if it still runs."""
        run = harness.Run(self.server, folder, user=user, env=(session or self.session).env())
        try:
            yield run
        finally:
            run.kill()
            run.process.stdout.close()

    def wait_until(self, condition, what, timeout=harness.TIMEOUT):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                self.fail("waited in vain for " + what)
            time.sleep(0.1)

    def save_as(self, run, path):
        """Ctrl+S, the path into the Save dialog's name field, and Return.

        A path of ASCII letters is typed. For a letter the keyboard lacks,
        xdotool maps a key to it for the moment of one key press, and on
        this X server the program may see the key without the letter; such
        a path goes into the field the way an on-screen keyboard puts text
        there, through the field's accessible interface."""
        run.key("ctrl+s")
        run.focus(self.server.find_window("Save As"))
        if path.isascii():
            run.key("ctrl+a")
            run.type(path)
        else:
            self.session.set_field_text("Save As", "File name:", path)
        field = lambda: self.session.field_text("Save As", "File name:")
        try:
            self.wait_until(lambda: field() == path, "the typed path")
        except self.failureException:
            self.fail("the Save dialog's name field holds %r, not %r" % (field(), path))
        run.key("Return")

    def answer(self, run, session=None, other_than=None):
        """Reads the next message box, then presses its default button."""
        box = (session or self.session).wait_for_message(other_than)
        run.answer_message()
        return box

    def assertShown(self, box, text, buttons=("OK",)):
        self.assertEqual(box.caption, "Tarnwick")
        self.assertEqual(box.text, text)
        self.assertEqual(box.buttons, list(buttons))

    def assertSameBytes(self, expected, actual):
        if expected != actual:
            want, got = expected.split(b"\n"), actual.split(b"\n")
            for number, (a, b) in enumerate(zip(want, got), start=1):
                if a != b:
                    self.fail("line %d: expected %r, got %r" % (number, a, b))
            self.fail("expected %d lines, got %d" % (len(want), len(got)))

    # ---- The work file cannot be opened: the window never shows. ----------

    def assertFailsAtStart(self, run, folder, reason, session=None):
        box = (session or self.session).wait_for_message()
        self.assertFalse(self.server.has_window("Morvessa"))
        run.answer_message()
        self.assertShown(box, 'Cannot open the work file "%s": %s'
                         % (folder.file("MySettings.dat"), reason))
        self.assertEqual(run.wait(), 1, run.output)

    def test_a_work_file_that_cannot_be_opened_ends_the_run_before_the_window(self):
        def folder_instead(folder):
            os.mkdir(folder.file("MySettings.dat"))
            return lambda: self.assertEqual(os.listdir(folder.file("MySettings.dat")), [])

        def link_to_a_missing_folder(folder):
            target = folder.file("missing/MySettings.dat")
            os.symlink(target, folder.file("MySettings.dat"))

            def check():
                self.assertEqual(os.readlink(folder.file("MySettings.dat")), target)
                self.assertFalse(os.path.exists(folder.file("missing")))
            return check

        rows = [
            ("MySettings.dat is a folder", folder_instead, "Is a directory"),
            ("MySettings.dat links to a missing folder", link_to_a_missing_folder,
             "No such file or directory"),
        ]
        for name, prepare, reason in rows:
            with self.subTest(name):
                folder = self.new_folder()
                write(folder.file("MySettings.bas"), EARLIER)
                check = prepare(folder)
                with self.running(folder) as run:
                    self.assertFailsAtStart(run, folder, reason)
                self.assertEqual(read(folder.file("MySettings.bas")), EARLIER)
                check()

    def test_a_program_folder_the_user_may_not_write_ends_the_run_before_the_window(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to make a folder this user may not write")
        nobody = str(pwd.getpwnam("nobody").pw_uid)
        session = accessibility.Session(self.server, account=nobody)
        self.addCleanup(session.stop)
        folder = self.new_folder()
        os.chmod(folder.path, 0o755)  # root's: nobody may enter and read, not write
        with self.running(folder, session=session, user=nobody) as run:
            self.assertFailsAtStart(run, folder, "Permission denied", session=session)
        self.assertEqual(os.listdir(folder.path), ["tarnwick"])

    def test_a_second_copy_in_the_same_folder_fails_at_start(self):
        folder = self.new_folder()
        with self.running(folder) as first:
            first.wait_for_window()
            with self.running(folder) as second:
                box = self.session.wait_for_message()
                self.assertEqual(len(self.server.xdotool(
                    "search", "--onlyvisible", "--name", "^Morvessa$").split()), 1)
                second.answer_message()
                self.assertShown(box, 'Cannot open the work file "%s": another running copy of '
                                 "Tarnwick is using it" % folder.file("MySettings.dat"))
                self.assertEqual(second.wait(), 1, second.output)
            # The first copy goes on as if nothing had happened.
            first.focus(first.window)
            first.key("ctrl+w")
            self.assertShown(self.answer(first),
                             "Macro has been written to " + folder.file("MySettings.bas"))
            self.assertEqual(first.wait(), 0, first.output)
        self.assertSameBytes(golden("initial.bas"), read(folder.file("MySettings.bas")))
        self.assertSameBytes(golden("initial.bas"), read(folder.file("MySettings.dat")))

    def test_a_killed_run_leaves_the_macro_whole_and_the_next_start_empties_the_work_file(self):
        """SIGKILL at moments from the start to the success message; where
        exactly each falls does not matter: whatever it interrupted, the
        destination holds its earlier bytes or the whole macro."""
        def at_once(run):
            pass

        def while_waiting(run):
            run.wait_for_window()

        def just_after_write_macro(run):
            run.wait_for_window()
            run.key("ctrl+w")

        def at_the_success_message(run):
            just_after_write_macro(run)
            self.session.wait_for_message()

        macro = golden("initial.bas")
        # Where the kill comes, and what the destination may hold after it.
        rows = [("at once", at_once, [EARLIER]),
                ("while the window waits", while_waiting, [EARLIER]),
                ("just after Write Macro", just_after_write_macro, [EARLIER, macro]),
                ("at the success message", at_the_success_message, [macro])]
        for name, reach, outcomes in rows:
            with self.subTest(name):
                folder = self.new_folder()
                write(folder.file("MySettings.bas"), EARLIER)
                write(folder.file("MySettings.dat"), b"what an earlier run left\r\n")
                with self.running(folder) as run:
                    reach(run)
                self.assertIn(read(folder.file("MySettings.bas")), outcomes)
                with self.running(folder) as run:
                    run.wait_for_window()
                    self.assertEqual(read(folder.file("MySettings.dat")), b"")
                    run.key("ctrl+x")
                    self.assertShown(self.answer(run), "Macro has not been written!")
                    self.assertEqual(run.wait(), 0, run.output)

    # ---- The macro cannot be written or delivered. --------------------------

    def test_the_work_file_on_a_full_disk_fails_write_macro(self):
        folder = self.new_folder()
        write(folder.file("MySettings.bas"), EARLIER)
        os.symlink("/dev/full", folder.file("MySettings.dat"))
        with self.running(folder) as run:
            run.wait_for_window()
            run.key("ctrl+w")
            self.assertShown(self.answer(run),
                             'Cannot write the work file "%s": No space left on device'
                             % folder.file("MySettings.dat"))
            self.assertEqual(run.wait(), 1, run.output)
        self.assertEqual(read(folder.file("MySettings.bas")), EARLIER)
        self.assertEqual(os.readlink(folder.file("MySettings.dat")), "/dev/full")

    def mount_full_disk(self, path):
        """A 64 KiB file system on `path`; skips the test if it cannot be mounted."""
        os.mkdir(path)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0755",
                                  "tarnwick-test", path], capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a small disk: " + mounted.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", path], check=False)

    def fill(self, path):
        filler = os.open(os.path.join(path, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(filler, b"f" * 4096) > 0:
                pass
        except OSError as error:
            self.assertEqual(error.errno, errno.ENOSPC)
        finally:
            os.close(filler)

    def test_save_as_failures_leave_the_destination_as_it_was(self):
        def missing_folder(folder):
            return folder.file("missing/chosen.bas"), "No such file or directory"

        def read_only_file(folder):
            os.mkdir(folder.file("chosen"))
            write(folder.file("chosen/read only.bas"), EARLIER, 0o444)
            return folder.file("chosen/read only.bas"), "the file is read-only"

        def full_disk(folder):
            disk = folder.file("disk")
            self.mount_full_disk(disk)
            write(os.path.join(disk, "chosen.bas"), EARLIER)
            self.fill(disk)
            return os.path.join(disk, "chosen.bas"), "No space left on device"

        def beside(path):
            """The bytes of the files in the folder of `path`."""
            here = os.path.dirname(path)
            return {name: read(os.path.join(here, name)) for name in os.listdir(here)}

        rows = [
            ("into a missing folder", missing_folder),
            ("onto a read-only file", read_only_file),
            ("onto a full disk", full_disk),
        ]
        for name, prepare in rows:
            with self.subTest(name):
                folder = self.new_folder()
                destination, reason = prepare(folder)
                existed = os.path.exists(destination)
                before = beside(destination) if existed else None
                with self.running(folder) as run:
                    run.wait_for_window()
                    self.save_as(run, destination)
                    question = None
                    if existed:
                        question = self.answer(run)  # Yes, the default
                        self.assertShown(question, "Replace existing file?", ("Yes", "No"))
                    self.assertShown(self.answer(run, other_than=question),
                                     'Cannot write the macro to "%s": %s' % (destination, reason))
                    self.assertEqual(run.wait(), 1, run.output)
                if existed:
                    # All beside the destination as it was: no twin is left either.
                    self.assertEqual(beside(destination), before)
                else:
                    self.assertFalse(os.path.exists(destination))
                self.assertSameBytes(golden("initial.bas"), read(folder.file("MySettings.dat")))
                self.assertFalse(os.path.exists(folder.file("MySettings.bas")))

    def test_save_as_that_chooses_nothing_writes_nothing(self):
        """A folder typed into the dialog opens it instead of being returned.
        A path longer than the system allows cannot be tested for an existing
        file, and such a failure of the choice means: no destination, and
        nothing said. Either way the window stays, and Exit No Save works."""
        def folder(folder):
            os.mkdir(folder.file("chosen.bas"))
            return folder.file("chosen.bas")

        def too_long(folder):
            return folder.file("n" * 300 + "/chosen.bas")

        for name, prepare in [("a folder", folder), ("a path too long", too_long)]:
            with self.subTest(name):
                folder = self.new_folder()
                path = prepare(folder)
                with self.running(folder) as run:
                    run.wait_for_window()
                    self.save_as(run, path)
                    self.close_save_dialog(run)
                    run.focus(run.window)
                    run.key("ctrl+x")
                    # Had anything been said before, that box would be read here.
                    self.assertShown(self.answer(run), "Macro has not been written!")
                    self.assertEqual(run.wait(), 0, run.output)
                self.assertEqual(read(folder.file("MySettings.dat")), b"")
                self.assertFalse(os.path.exists(folder.file("MySettings.bas")))
                self.assertFalse(os.path.isfile(path))

    def close_save_dialog(self, run):
        """Escape until the Save dialog is gone: the first one may only close
        the name field's list of completions."""
        for _ in range(3):
            try:
                self.wait_until(lambda: not self.server.has_window("Save As"), "", timeout=2)
                return
            except self.failureException:
                run.key("Escape")
        self.fail("the Save dialog did not close")

    # ---- Unusual names work, and the message names them as typed. ----------

    def test_save_as_to_unusual_names_in_unusual_folders(self):
        for name, folder_name, file_name in UNUSUAL_NAMES:
            with self.subTest(name):
                folder = self.new_folder()
                os.mkdir(folder.file(folder_name))
                destination = os.path.join(folder.file(folder_name), file_name)
                with self.running(folder) as run:
                    run.wait_for_window()
                    self.save_as(run, destination)
                    self.assertShown(self.answer(run), "Macro has been written to " + destination)
                    self.assertEqual(run.wait(), 0, run.output)
                self.assertSameBytes(golden("initial.bas"), read(destination))
                self.assertEqual(os.listdir(folder.file(folder_name)), [file_name])
                self.assertEqual(read(folder.file("MySettings.dat")), read(destination))
                self.assertFalse(os.path.exists(folder.file("MySettings.bas")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
