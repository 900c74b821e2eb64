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
import subprocess
import tempfile
import unittest

import accessibility
import harness

PROGRAM = os.environ["TARNWICK_PROGRAM"]
RANDOM_MACRO = os.environ["TARNWICK_RANDOM_MACRO"]

HEADER_RULE = "'" + "=" * 78


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


class EarlierMacroTest(accessibility.SessionTestCase):
    def setUp(self):
        # The earlier macros live apart from the program's folder.
        self.macros = tempfile.mkdtemp(prefix="tarnwick-macros-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.macros])

    def new_folder(self):
        folder = harness.ProgramFolder(PROGRAM)
        self.addCleanup(folder.remove)
        return folder

    @contextlib.contextmanager
    def running(self, folder, *args):
        run = harness.Run(self.server, folder, env=self.session.env(), args=args)
        try:
            yield run
        finally:
            run.kill()
            run.process.stdout.close()

    def assertSameBytes(self, expected, actual):
        if expected != actual:
            self.fail(harness.first_difference(expected, actual))

    def random_macro(self, seed, name):
        path = os.path.join(self.macros, name)
        subprocess.run([RANDOM_MACRO, str(seed), path], check=True)
        return path

    def test_random_macros_come_back_unchanged_from_write_macro(self):
        names = ["earlier.bas", "with spaces.bas", "r\u00e9sum\u00e9 \u6f22.bas", "-dash.bas"]
        for seed in range(1, 9):
            name = names[seed % len(names)]
            with self.subTest(seed=seed, name=name):
                given = self.random_macro(seed, name)
                before = read(given)
                folder = self.new_folder()
                with self.running(folder, given) as run:
                    run.wait_for_window()
                    run.key("ctrl+w")
                    box = self.session.wait_for_message()
                    run.answer_message()
                    self.assertEqual(run.wait(), 0, run.output)
                self.assertEqual(box.text, "Macro has been written to " + folder.file(
                    "MySettings.bas"))
                self.assertSameBytes(before, folder.read("MySettings.bas"))
                self.assertEqual(read(given), before)

    def test_save_as_opens_on_the_given_file_to_write_the_edited_macro_back(self):
        given = os.path.join(self.macros, "earlier.bas")
        write(given, harness.golden("initial.bas"))
        folder = self.new_folder()
        with self.running(folder, given) as run:
            run.wait_for_window()
            run.key("space")  # the first box, ACS Triad, has the focus: check it
            run.key("ctrl+s")
            dialog = self.server.find_window("Save As")
            self.assertEqual(self.session.field_text("Save As", "File name:"), "earlier.bas")
            run.focus(dialog)
            run.key("Return")
            question = self.session.wait_for_message()
            run.answer_message()  # Yes, the default
            written = self.session.wait_for_message(other_than=question)
            run.answer_message()
            self.assertEqual(run.wait(), 0, run.output)
        self.assertEqual(question.text, "Replace existing file?")
        self.assertEqual(written.text, "Macro has been written to " + given)
        expected = harness.golden("initial.bas").replace(b" ViewAttribsOnOff 1,1,0\r\n",
                                                 b" ViewAttribsOnOff 1,1,1\r\n")
        self.assertSameBytes(expected, read(given))
        self.assertFalse(os.path.exists(folder.file("MySettings.bas")))

    def refused(self, args, status, text):
        """Runs the program with `args`: one message box with `text`, no
        window, status `status`, and the program's folder as it was."""
        folder = self.new_folder()
        with self.running(folder, *args) as run:
            box = self.session.wait_for_message()
            self.assertFalse(self.server.has_window("Morvessa"))
            run.answer_message()
            self.assertEqual(run.wait(), status, run.output)
        self.assertEqual(box.caption, "Tarnwick")
        self.assertEqual(box.text, text)
        self.assertEqual(box.buttons, ["OK"])
        self.assertEqual(os.listdir(folder.path), ["tarnwick"], "the work file was touched")

    def test_files_that_cannot_be_started_from_are_refused_before_the_window(self):
        damaged = harness.golden("initial.bas").replace(b'"LOCK "', b'"LOKC "', 1)
        oversized = harness.golden("initial.bas") + b" " * (64 * 1024)

        def saved(name, data):
            path = os.path.join(self.macros, name)
            write(path, data)
            return path

        def folder(name):
            path = os.path.join(self.macros, name)
            os.mkdir(path)
            return path

        def fifo(name):
            path = os.path.join(self.macros, name)
            os.mkfifo(path)
            return path

        rows = [
            ("a damaged line", saved("lokc.bas", damaged),
             "which is not a macro that Tarnwick writes: line 121: found "
             "' MbeSendCommand \"LOKC \"', expected ' MbeSendCommand \"LOCK \"'"),
            ("line feeds alone", saved("lf.bas", harness.golden("initial.bas").replace(b"\r\n", b"\n")),
             "which is not a macro that Tarnwick writes: line 1: the line ends in LF without CR; "
             "every line of a macro ends in CR LF"),
            ("an empty file", saved("empty.bas", b""),
             "which is not a macro that Tarnwick writes: the file is empty"),
            ("a disabled box checked", saved("all checked.bas", harness.golden("all_checked.bas")),
             "whose choices the window cannot show: line 142: the box \"Text Node\" "
             "(chkTxtNodelk) is checked, but the window keeps it disabled and clear"),
            ("mode lines missing", saved("modes.bas", harness.golden("modes_out_of_range.bas")),
             "whose choices the window cannot show: line 140: no line for \"Hilight Color\" "
             "(cboHilight), which the window cannot show: it always holds one of its items"),
        ]
        for name, path, reason in rows:
            with self.subTest(name):
                before = read(path)
                self.refused([path], 1, 'Cannot start from "%s", %s' % (path, reason))
                self.assertEqual(read(path), before)

        rows = [
            ("missing", os.path.join(self.macros, "missing.bas"), "No such file or directory"),
            ("a folder", folder("folder.bas"), "it is not a regular file"),
            ("a FIFO without a writer", fifo("fifo.bas"), "it is not a regular file"),
            ("over 64 KiB", saved("big.bas", oversized),
             "it is larger than 64 KiB, which no macro of Tarnwick is"),
        ]
        for name, path, reason in rows:
            with self.subTest(name):
                self.refused([path], 1, 'Cannot read the macro "%s": %s' % (path, reason))
        self.assertEqual(read(os.path.join(self.macros, "big.bas")), oversized)

    def test_wrong_arguments_are_refused_before_the_window(self):
        usage = "\n\nUsage: tarnwick [--help | --version | MACRO]"
        self.refused(["a.bas", "b.bas"], 2,
                     "Tarnwick starts from one macro at most, but was given 2 arguments." + usage)
        self.refused(["--frob"], 2, 'Unknown option "--frob".' + usage)

    def test_help_and_version_print_and_end_without_a_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.pop("QT_QPA_PLATFORM", None)
        for argument, first_line in (("--help", "Usage: tarnwick [MACRO]"),
                                     ("--version", "Tarnwick 1.0")):
            with self.subTest(argument):
                folder = self.new_folder()
                result = subprocess.run([folder.program, argument], env=env, capture_output=True,
                                        timeout=harness.TIMEOUT)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.decode().splitlines()[0], first_line)
                self.assertEqual(os.listdir(folder.path), ["tarnwick"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
