"""The Windows program under Wine, from its zip and from its installer.

TARNWICK_WINDOWS_ZIP names the zip, TARNWICK_WINDOWS_SETUP the installer,
TARNWICK_GOLDEN_DIR the expected macros. Each class has an X server and a
Wine prefix of its own.
"""

import os
import shutil
import sys
import tempfile
import unittest
import zipfile

import wine_harness as wh

ZIP = os.environ["TARNWICK_WINDOWS_ZIP"]
SETUP = os.environ.get("TARNWICK_WINDOWS_SETUP")
UNUSUAL = "é ß 漢"

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"


golden = wh.harness.golden
first_difference = wh.harness.first_difference


def written_to(path):
    return "Macro has been written to " + wh.windows_path(path)


class WineTestCase(unittest.TestCase):
    persistent = True

    @classmethod
    def setUpClass(cls):
        cls.server = wh.harness.XServer()
        try:
            cls.wine = wh.Wine(cls.server, persistent=cls.persistent)
        except BaseException:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.wine.stop()
        cls.server.stop()

    def start(self, program, args=()):
        run = wh.Run(self.wine, program, args)
        self.addCleanup(run.kill)
        return run

    def assertSameBytes(self, expected, actual):
        if expected != actual:
            self.fail(first_difference(expected, actual))


class ZipPackageTest(WineTestCase):
    """The program as the zip delivers it, unzipped into a temporary folder."""

    @classmethod
    def setUpClass(cls):
        cls.unzipped = tempfile.mkdtemp(prefix="tarnwick-zip-")
        with zipfile.ZipFile(ZIP) as archive:
            archive.extractall(cls.unzipped)
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.unzipped, ignore_errors=True)

    def setUp(self):
        self.folder = self.new_folder()

    def new_folder(self, name="tarnwick-"):
        folder = wh.ProgramFolder(os.path.join(self.unzipped, "Tarnwick"), name)
        self.addCleanup(folder.remove)
        return folder

    def save_as(self, run, path):
        """Ctrl+S, then `path` typed (or, beyond ASCII, pasted) into the common
        dialog's name field."""
        run.key("ctrl+s")
        run.save_dialog()
        run.key("ctrl+a")  # the field holds the name chosen last, all selected
        if path.isascii():
            run.type(path)
        else:
            run.paste(path)
        run.key("Return")

    def test_the_package_is_the_program_and_two_texts(self):
        with zipfile.ZipFile(ZIP) as archive:
            names = set(archive.namelist())
            licence = archive.read("Tarnwick/LICENSE.txt").decode("utf-8")
        self.assertEqual(names, {"Tarnwick/tarnwick.exe", "Tarnwick/README.txt",
                                 "Tarnwick/LICENSE.txt"})
        # The notices of the runtime linked into the exe.
        for notice in ("MIT License", "GCC RUNTIME LIBRARY EXCEPTION", "mingw-w64"):
            self.assertIn(notice, licence)

    def test_the_program_is_a_windows_gui_program_with_its_resources(self):
        with zipfile.ZipFile(ZIP) as archive:
            program = archive.read("Tarnwick/tarnwick.exe")
        pe = int.from_bytes(program[0x3C:0x40], "little")
        self.assertEqual(program[pe:pe + 4], b"PE\0\0")
        optional = pe + 24
        self.assertEqual(int.from_bytes(program[optional:optional + 2], "little"), 0x10B)  # PE32
        subsystem = int.from_bytes(program[optional + 68:optional + 70], "little")
        self.assertEqual(subsystem, 2)  # IMAGE_SUBSYSTEM_WINDOWS_GUI: no console window
        # The manifest is kept as its own text; the version strings in UTF-16.
        for text in (b'level="asInvoker"', b"<dpiAwareness", b">PerMonitorV2<",
                     b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'):
            self.assertIn(text, program)
        for name, value in (("ProductName", "Tarnwick"), ("OriginalFilename", "tarnwick.exe")):
            self.assertIn((name + "\0").encode("utf-16-le"), program)
            self.assertIn((value + "\0").encode("utf-16-le"), program)

    def test_clicks_and_picks_then_write_macro(self):
        run = self.start(self.folder.program)
        run.wait_for_window()
        wh.harness.click_and_pick(run)
        run.key("ctrl+w")
        self.assertEqual(run.read_message(), written_to(self.folder.file("MySettings.bas")))
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertSameBytes(golden("clicked_and_picked.bas"), self.folder.read("MySettings.bas"))
        self.assertEqual(self.folder.read("MySettings.dat"), self.folder.read("MySettings.bas"))

    def test_exit_no_save_writes_nothing(self):
        run = self.start(self.folder.program)
        run.wait_for_window()
        run.key("ctrl+x")
        self.assertEqual(run.read_message(), "Macro has not been written!")
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertEqual(self.folder.read("MySettings.dat"), b"")
        self.assertFalse(os.path.exists(self.folder.file("MySettings.bas")))

    def test_close_box_writes_nothing(self):
        run = self.start(self.folder.program)
        window = run.wait_for_window()
        self.server.close_window(window)
        self.assertEqual(run.wait(), 0, run.output)
        self.assertFalse(self.server.has_window("Tarnwick"))
        self.assertEqual(self.folder.read("MySettings.dat"), b"")
        self.assertFalse(os.path.exists(self.folder.file("MySettings.bas")))

    def test_save_as_a_typed_name_without_extension(self):
        run = self.start(self.folder.program)
        run.wait_for_window()
        target = self.folder.file("chosen")
        self.save_as(run, wh.windows_path(target))
        self.assertEqual(run.read_message(), written_to(target))
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertSameBytes(golden("initial.bas"), self.folder.read("chosen"))
        self.assertEqual(sorted(os.listdir(self.folder.path)).count("chosen.bas"), 0)
        self.assertFalse(os.path.exists(self.folder.file("MySettings.bas")))

    def test_save_as_onto_an_existing_file_answered_no_then_yes(self):
        run = self.start(self.folder.program)
        run.wait_for_window()
        target = self.folder.file("old.bas")
        with open(target, "wb") as f:
            f.write(b"old")
        self.save_as(run, wh.windows_path(target))
        self.assertEqual(run.read_message(), "Replace existing file?")
        run.key("n")
        self.server.wait_gone(self.server.find_window("Tarnwick"))
        self.assertEqual(self.folder.read("old.bas"), b"old")
        self.assertEqual(self.folder.read("MySettings.dat"), b"")

        run.focus(run.window)
        self.save_as(run, wh.windows_path(target))
        self.assertEqual(run.read_message(), "Replace existing file?")
        run.key("Return")  # Yes, the default
        self.assertEqual(run.read_message(), written_to(target))
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertSameBytes(golden("initial.bas"), self.folder.read("old.bas"))

    def test_a_second_copy_in_the_same_folder_is_refused(self):
        first = self.start(self.folder.program)
        first.wait_for_window()
        second = self.start(self.folder.program)
        self.assertEqual(
            second.read_message(),
            'Cannot open the work file "%s": another program is using it'
            % wh.windows_path(self.folder.file("MySettings.dat")))
        second.key("Return")
        self.assertNotEqual(second.wait(), 0)
        # The first copy goes on as before.
        first.focus(first.window)
        first.key("ctrl+w")
        self.assertEqual(first.read_message(), written_to(self.folder.file("MySettings.bas")))
        first.key("Return")
        self.assertEqual(first.wait(), 0, first.output)
        self.assertSameBytes(golden("initial.bas"), self.folder.read("MySettings.bas"))

    def test_folder_and_file_names_beyond_ascii(self):
        folder = self.new_folder("tarnwick-%s-" % UNUSUAL)
        run = self.start(folder.program)
        run.wait_for_window()
        target = folder.file("Makro %s" % UNUSUAL)
        self.save_as(run, wh.windows_path(target))
        self.assertEqual(run.read_message(), written_to(target))
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertSameBytes(golden("initial.bas"), folder.read("Makro %s" % UNUSUAL))

        run = self.start(folder.program)
        run.wait_for_window()
        run.key("ctrl+w")
        self.assertEqual(run.read_message(), written_to(folder.file("MySettings.bas")))
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertSameBytes(golden("initial.bas"), folder.read("MySettings.bas"))

    def test_starts_from_an_earlier_macro_named_beyond_ascii(self):
        given = self.folder.file("Früher %s.bas" % UNUSUAL)
        macro = golden("clicked_and_picked.bas")
        with open(given, "wb") as f:
            f.write(macro)
        run = self.start(self.folder.program, [wh.windows_path(given)])
        run.wait_for_window()
        run.key("ctrl+w")
        self.assertEqual(run.read_message(), written_to(self.folder.file("MySettings.bas")))
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertSameBytes(macro, self.folder.read("MySettings.bas"))

        # The common dialog opens on the given macro: Enter, then Yes, writes it back.
        run = self.start(self.folder.program, [wh.windows_path(given)])
        run.wait_for_window()
        self.assertEqual(self.folder.read("MySettings.dat"), b"")
        run.key("ctrl+s")
        run.save_dialog()
        run.key("Return")
        self.assertEqual(run.read_message(), "Replace existing file?")
        run.key("Return")
        self.assertEqual(run.read_message(), written_to(given))
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertSameBytes(macro, self.folder.read(os.path.basename(given)))
        self.assertSameBytes(macro, self.folder.read("MySettings.dat"))


@unittest.skipUnless(SETUP, "no installer given")
class InstallerTest(WineTestCase):
    """The silent installer into a new prefix: run, install again, uninstall."""

    persistent = False

    def installed(self, name=""):
        return os.path.join(self.folder, name)

    def test_install_run_reinstall_uninstall(self):
        self.wine.run(SETUP, "/S")
        self.wine.wait_idle()
        local = self.wine.expand("LOCALAPPDATA")
        self.folder = self.wine.linux_path(local + r"\Programs\Tarnwick")
        self.assertTrue(os.path.isfile(self.installed("tarnwick.exe")), self.folder)
        start_menu = self.wine.linux_path(self.wine.expand("APPDATA") +
                                          r"\Microsoft\Windows\Start Menu\Programs")
        self.assertTrue(os.path.isfile(os.path.join(start_menu, "Tarnwick.lnk")))
        self.assertEqual(self.wine.registry_value(UNINSTALL_KEY, "DisplayName"), "Tarnwick")
        self.assertEqual(self.wine.registry_value(UNINSTALL_KEY, "UninstallString"),
                         '"%s\\Programs\\Tarnwick\\uninstall.exe"' % local)
        # Offered under "Open with" for .bas files, not made their default.
        self.assertEqual(
            self.wine.registry_value(r"HKCU\Software\Classes\.bas\OpenWithProgids",
                                     "Tarnwick.bas"), "")
        self.assertIsNone(self.wine.registry_value(r"HKCU\Software\Classes\.bas"))

        run = self.start(self.installed("tarnwick.exe"))
        run.wait_for_window()
        run.key("ctrl+w")
        self.assertEqual(run.read_message(),
                         "Macro has been written to %s\\Programs\\Tarnwick\\MySettings.bas" % local)
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertSameBytes(golden("initial.bas"), self.read("MySettings.bas"))

        # Installing again replaces the program and keeps the macro.
        with open(self.installed("MySettings.bas"), "wb") as f:
            f.write(b"the user's macro")
        os.remove(self.installed("tarnwick.exe"))
        self.wine.run(SETUP, "/S")
        self.wine.wait_idle()
        self.assertTrue(os.path.isfile(self.installed("tarnwick.exe")))
        self.assertEqual(self.read("MySettings.bas"), b"the user's macro")

        # Uninstalling removes what was installed, and leaves the macros.
        with open(self.installed("saved.bas"), "wb") as f:
            f.write(b"saved")
        self.wine.run(self.installed("uninstall.exe"), "/S")
        self.wine.wait_idle()
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["MySettings.bas", "MySettings.dat", "saved.bas"])
        self.assertFalse(os.path.exists(os.path.join(start_menu, "Tarnwick.lnk")))
        self.assertIsNone(self.wine.registry_value(UNINSTALL_KEY, "DisplayName"))
        self.assertIsNone(self.wine.registry_value(
            r"HKCU\Software\Classes\.bas\OpenWithProgids", "Tarnwick.bas"))

    def read(self, name):
        with open(self.installed(name), "rb") as f:
            return f.read()


if __name__ == "__main__":
    unittest.main(verbosity=2)
