"""The native Windows program as shipped: its file, its imports and its window.

TARNWICK_WINDOWS_ZIP names the zip whose Tarnwick/tarnwick.exe is tested;
TARNWICK_WINDOW_PROBE the probe (tests/windows_program/window_probe.cc) that
reads the window from outside under Wine. The window is compared with the
design's transcriptions, tests/window/expected_window.txt at 96 dpi and
expected_window_144dpi.txt beside it; the imports with native_imports.txt
beside this file.
"""

import math
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zipfile

import wine_harness as wh

ZIP = os.environ["TARNWICK_WINDOWS_ZIP"]
SETUP = os.environ.get("TARNWICK_WINDOWS_SETUP")
PROBE = os.environ.get("TARNWICK_WINDOW_PROBE")
# The program built to take every fallback of Windows XP (app/CMakeLists.txt).
AS_ON_XP = os.environ.get("TARNWICK_PROGRAM_AS_ON_XP")
HERE = os.path.dirname(os.path.abspath(__file__))
WINDOW_DIR = os.path.join(HERE, "..", "window")

# The oldest Windows each name of native_imports.txt may say, oldest first.
WINDOWS_VERSIONS = ["NT 3.1", "NT 3.5", "NT 4.0", "2000", "XP"]


def program_bytes():
    with zipfile.ZipFile(ZIP) as archive:
        return archive.read("Tarnwick/tarnwick.exe")


class PortableExecutable:
    """The few parts of a 32-bit PE file the tests read."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE file")
        self.machine, sections, self.timestamp = struct.unpack_from("<HHI", data, pe + 4)
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        self.optional = pe + 24
        self.magic = struct.unpack_from("<H", data, self.optional)[0]
        (self.os_major, self.os_minor, _, _, self.subsystem_major,
         self.subsystem_minor) = struct.unpack_from("<6H", data, self.optional + 40)
        self.subsystem = struct.unpack_from("<H", data, self.optional + 68)[0]
        self.sections = []
        table = self.optional + optional_size
        for i in range(sections):
            _, virtual_size, address, raw_size, raw = struct.unpack_from(
                "<8sIIII", data, table + 40 * i)
            self.sections.append((address, max(virtual_size, raw_size), raw))
        # Data directories start at 96 in PE32: export, import, ...
        self.import_rva = struct.unpack_from("<I", data, self.optional + 96 + 8)[0]

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return rva - address + raw
        raise ValueError("address %#x in no section" % rva)

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        """Every imported function as (DLL in lower case, name)."""
        found = set()
        entry = self.offset(self.import_rva)
        while True:
            lookup, _, _, name, thunks = struct.unpack_from("<5I", self.data, entry)
            if name == 0:
                return found
            dll = self.string(name).lower()
            at = self.offset(lookup or thunks)
            while True:
                value = struct.unpack_from("<I", self.data, at)[0]
                if value == 0:
                    break
                if value & 0x80000000:
                    found.add((dll, "#%d" % (value & 0xFFFF)))
                else:
                    found.add((dll, self.string(value + 2)))  # after the hint
                at += 4
            entry += 20


class ShippedFileTest(unittest.TestCase):
    """tarnwick.exe of the zip, read as Windows' loader reads it."""

    @classmethod
    def setUpClass(cls):
        cls.exe = PortableExecutable(program_bytes())

    def test_a_32_bit_gui_program_for_xp_without_time_stamp(self):
        self.assertEqual(self.exe.machine, 0x14C)  # i386
        self.assertEqual(self.exe.magic, 0x10B)  # PE32
        self.assertEqual(self.exe.subsystem, 2)  # Windows GUI: no console
        self.assertEqual((self.exe.subsystem_major, self.exe.subsystem_minor), (5, 1))
        self.assertEqual((self.exe.os_major, self.exe.os_minor), (5, 1))
        self.assertEqual(self.exe.timestamp, 0)

    def test_its_manifest(self):
        for text in (b'processorArchitecture="x86"', b'level="asInvoker"',
                     b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                     b">true/pm<", b">PerMonitorV2<",
                     b"{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
                     b"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
                     b"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
                     b"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
                     b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"):  # 10 and 11
            self.assertIn(text, self.exe.data)

    def test_imports_only_what_the_list_says_windows_xp_has(self):
        listed = {}
        with open(os.path.join(HERE, "native_imports.txt"), encoding="utf-8") as f:
            for number, line in enumerate(f, start=1):
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                dll, function, oldest = line.split(None, 2)
                self.assertIn(oldest, WINDOWS_VERSIONS, "line %d" % number)
                listed[(dll.lower(), function)] = oldest
        found = self.exe.imports()
        self.assertEqual(sorted(found - set(listed)), [],
                         "imported but not in native_imports.txt")
        self.assertEqual(sorted(set(listed) - found), [],
                         "in native_imports.txt but not imported")


def read_expected(name):
    rows = []
    with open(os.path.join(WINDOW_DIR, name), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            rows.append([field.strip() for field in line.rstrip("\n").split(" | ")])
    return rows


@unittest.skipUnless(PROBE, "no window probe given")
class NativeWindowTest(unittest.TestCase):
    """The window at one pixel density, read from its child windows."""

    dpi = 96
    expected_file = "expected_window.txt"
    # 5628 x 5460 twips, and the rule of 5640 twips, at 96 dpi.
    client = "375 364"
    line1 = "0 0 376 1"
    program = None  # the zip's

    @classmethod
    def setUpClass(cls):
        cls.server = wh.harness.XServer()
        cls.unzipped = tempfile.mkdtemp(prefix="tarnwick-native-")
        try:
            with zipfile.ZipFile(ZIP) as archive:
                archive.extractall(cls.unzipped)
            cls.wine = wh.Wine(cls.server, persistent=False)
            status, _, errors = cls.wine.call(
                "wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                "REG_DWORD", "/d", str(cls.dpi), "/f")
            if status != 0:
                raise RuntimeError("cannot set the pixel density: " + errors)
            cls.wine.wait_idle()
            program = os.path.join(cls.unzipped, "Tarnwick", "tarnwick.exe")
            if cls.program:
                shutil.copyfile(cls.program, program)
            probe = subprocess.run(["wine", PROBE, wh.windows_path(program)],
                                   env=cls.wine.env(), capture_output=True, timeout=120,
                                   stdin=subprocess.DEVNULL)
            cls.status = probe.returncode
            cls.output = probe.stdout.decode("utf-8", errors="replace")
            cls.errors = probe.stderr.decode("utf-8", errors="replace")
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if hasattr(cls, "wine"):
            cls.wine.stop()
        cls.server.stop()
        shutil.rmtree(cls.unzipped, ignore_errors=True)

    def probed(self):
        self.assertEqual(self.status, 0, self.errors)
        controls, other = {}, {}
        for line in self.output.splitlines():
            fields = [field.strip() for field in line.split(" | ")]
            if fields[0].isdigit():
                controls[int(fields[0])] = fields[1:]
            else:
                other[fields[0]] = fields[1:]
        return controls, other

    def test_every_control_as_designed(self):
        # Each control's id is 100 plus its place in the keyboard order.
        controls, _ = self.probed()
        expected = read_expected(self.expected_file)
        by_name = {row[0]: row for row in expected}
        found = []
        for row in expected:
            probed = controls.get(100 + int(row[9]))
            if probed is None:
                found.append(" | ".join(row[:1] + ["missing"]))
                continue
            kind, caption, tooltip, enabled, start, items, rect = probed
            left, top, width, height = (int(n) for n in rect.split())
            if row[2] != "window":
                frame = controls[100 + int(by_name[row[2]][9])]
                frame_left, frame_top = (int(n) for n in frame[6].split()[:2])
                left, top = left - frame_left, top - frame_top
            found.append(" | ".join([row[0], kind, row[2], caption, tooltip, enabled, start,
                                     items, "%d %d %d %d" % (left, top, width, height),
                                     row[9]]))
        for number, (want, got) in enumerate(zip([" | ".join(r) for r in expected], found),
                                             start=1):
            self.assertEqual(got, want, "control %d of %s differs" % (number, self.expected_file))
        self.assertEqual(len(controls), len(expected), "controls: %s" % sorted(controls))

    def test_client_area_and_rule(self):
        _, other = self.probed()
        self.assertEqual(other.get("client"), [self.client])
        self.assertEqual(other.get("line"), [self.line1])

    def test_placed_in_the_middle_of_the_screen(self):
        # Left = (screen width - window width) / 2 in twips, the outer size of
        # the window, frame and menu bar included; to pixels, halves away
        # from zero. (A single float holds these sums exactly.)
        _, other = self.probed()
        left, top, width, height = (int(n) for n in other["outer"][0].split())
        screen_width, screen_height = (int(n) for n in other["screen"][0].split())
        self.assertEqual((left, top), (math.floor((screen_width - width) / 2 + 0.5),
                                       math.floor((screen_height - height) / 2 + 0.5)))

    def test_tab_walks_the_keyboard_order_past_disabled_boxes(self):
        _, other = self.probed()
        expected = read_expected(self.expected_file)
        takes_focus = sorted(int(row[9]) for row in expected
                             if row[1] not in ("frame", "label") and row[5] == "enabled")
        self.assertEqual(other.get("tab"), [" ".join(str(100 + n) for n in takes_focus)])


class NativeWindowAt144DpiTest(NativeWindowTest):
    dpi = 144
    expected_file = "expected_window_144dpi.txt"
    # round(twips * 144 / 1440): 5628 -> 562.8, 5460 -> 546, 5640 -> 564.
    client = "563 546"
    line1 = "0 0 564 1"


@unittest.skipUnless(PROBE and AS_ON_XP, "no program built as on XP")
class NativeWindowAsOnXpTest(NativeWindowTest):
    """The window through the fallbacks of a system without the functions of
    Windows 10 (the monitor's density, the frame at a density)."""
    program = AS_ON_XP


@unittest.skipUnless(PROBE and AS_ON_XP, "no program built as on XP")
class NativeWindowAsOnXpAt144DpiTest(NativeWindowAt144DpiTest):
    program = AS_ON_XP


def written_to(path):
    return "Macro has been written to " + wh.windows_path(path)


class KeyboardTest(unittest.TestCase):
    """Keys a person presses in the native window, in its own message loop."""

    @classmethod
    def setUpClass(cls):
        cls.unzipped = tempfile.mkdtemp(prefix="tarnwick-keys-")
        with zipfile.ZipFile(ZIP) as archive:
            archive.extractall(cls.unzipped)
        cls.server = wh.harness.XServer()
        try:
            cls.wine = wh.Wine(cls.server)
        except BaseException:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.wine.stop()
        cls.server.stop()
        shutil.rmtree(cls.unzipped, ignore_errors=True)

    def start(self):
        folder = wh.ProgramFolder(os.path.join(self.unzipped, "Tarnwick"))
        self.addCleanup(folder.remove)
        run = wh.Run(self.wine, folder.program)
        self.addCleanup(run.kill)
        run.wait_for_window()
        return folder, run

    def test_an_access_key_and_text_that_names_no_item(self):
        folder, run = self.start()
        run.key("alt+v", "space")  # to "Apply to views:", which Space checks
        run.click_twips(4080 + 400, 4740 + 144)  # the text of cboHilight
        run.key("ctrl+a")
        run.type("Purple")
        run.key("ctrl+w")
        self.assertEqual(run.read_message(), written_to(folder.file("MySettings.bas")))
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        # The highlight colour as at start: the typed text counts as no choice.
        self.assertEqual(folder.read("MySettings.bas"), wh.harness.golden("initial_apply_views.bas"))

    def test_the_menu_keys_come_first_inside_a_combo_boxs_text(self):
        folder, run = self.start()
        run.click_twips(1380 + 400, 4740 + 144)  # the text of cboFenceMode
        run.key("ctrl+a")
        run.key("ctrl+s")  # the Save dialog, not a selection saved
        dialog = run.save_dialog()
        run.key("Escape")
        self.server.wait_gone(dialog)
        run.focus(run.window)
        run.key("ctrl+x")  # Exit No Save, not a cut
        self.assertEqual(run.read_message(), "Macro has not been written!")
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertEqual(folder.read("MySettings.dat"), b"")


    def message_box(self):
        """The buttons, the default button and the text of the "Tarnwick"
        box, read from its own windows."""
        self.server.find_window("Tarnwick", timeout=wh.TIMEOUT)
        with tempfile.TemporaryFile() as out:
            subprocess.run(["wine", PROBE, "--message", "Tarnwick"], env=self.wine.env(),
                           stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                           timeout=wh.TIMEOUT, check=True)
            out.seek(0)
            answer = out.read().decode("utf-8", errors="replace").replace("\r\n", "\n")
        fields = dict(line.split("=", 1) for line in answer.split("\n", 2)[:2])
        return fields["buttons"], fields["default"], answer.split("text=", 1)[1]

    @unittest.skipUnless(PROBE, "no window probe given")
    def test_the_questions_buttons_and_default(self):
        folder, run = self.start()
        target = folder.file("old.bas")
        with open(target, "wb") as f:
            f.write(b"old")
        run.key("ctrl+s")
        run.save_dialog()
        run.key("ctrl+a")
        run.type(wh.windows_path(target))
        run.key("Return")
        self.assertEqual(self.message_box(), ("Yes No", "Yes", "Replace existing file?"))
        run.key("n")
        run.focus(run.window)
        run.key("ctrl+x")
        self.assertEqual(self.message_box(), ("OK", "OK", "Macro has not been written!"))
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)


UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"
# What the Qt version of Tarnwick put beside its program.
QT_VERSION_FILES = ["Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "libstdc++-6.dll",
                    "libgcc_s_seh-1.dll", "libwinpthread-1.dll", "platforms/qwindows.dll",
                    "styles/qwindowsvistastyle.dll", "licenses/Qt/LGPL-3.0-only.txt",
                    "licenses/SOURCES.txt"]


@unittest.skipUnless(SETUP, "no installer given")
class InstallerTest(unittest.TestCase):
    """The installer as a 32-bit, DPI-aware program, over the Qt version and
    while Tarnwick runs."""

    @classmethod
    def setUpClass(cls):
        cls.server = wh.harness.XServer()
        try:
            cls.wine = wh.Wine(cls.server)
        except BaseException:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.wine.stop()
        cls.server.stop()

    def test_a_32_bit_installer_aware_of_the_pixel_density(self):
        with open(SETUP, "rb") as f:
            setup = PortableExecutable(f.read())
        self.assertEqual(setup.machine, 0x14C)
        self.assertIn(b'WindowsSettings">true</dpiAware>', setup.data)

    def wine_status(self, *command):
        """The status of a Windows program run to its end on this test's
        display, where its windows (and so Tarnwick's) are shown."""
        process = subprocess.run(["wine", *command], env=self.wine.env(),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, timeout=wh.TIMEOUT)
        return process.returncode

    def setup(self, *arguments):
        return self.wine_status(SETUP, *arguments)

    def test_over_the_qt_version_and_never_while_tarnwick_runs(self):
        local = self.wine.expand("LOCALAPPDATA")
        windows_folder = local + r"\Programs\Tarnwick"
        folder = self.wine.linux_path(windows_folder)
        for name in QT_VERSION_FILES + ["tarnwick.exe", "MySettings.bas"]:
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"of the Qt version" if name != "MySettings.bas" else b"the user's")

        self.assertEqual(self.setup("/S"), 0)
        self.assertEqual(sorted(os.listdir(folder)),
                         ["LICENSE.txt", "MySettings.bas", "README.txt", "tarnwick.exe",
                          "uninstall.exe"])
        with open(os.path.join(folder, "MySettings.bas"), "rb") as f:
            self.assertEqual(f.read(), b"the user's")
        shipped = sum(os.path.getsize(os.path.join(folder, n))
                      for n in ("LICENSE.txt", "README.txt", "tarnwick.exe"))
        self.assertEqual(self.wine.registry_value(UNINSTALL_KEY, "EstimatedSize"),
                         hex((shipped + 1023) // 1024))

        run = wh.Run(self.wine, os.path.join(folder, "tarnwick.exe"))
        self.addCleanup(run.kill)
        run.wait_for_window()
        with open(os.path.join(folder, "tarnwick.exe"), "rb") as f:
            program = f.read()
        # Silent, with Tarnwick open: a status that says so, and nothing changed.
        self.assertNotEqual(self.setup("/S"), 0)
        status = self.wine_status(os.path.join(folder, "uninstall.exe"), "/S",
                                  "_?=" + windows_folder)
        self.assertNotEqual(status, 0)
        self.assertEqual(sorted(os.listdir(folder)),
                         ["LICENSE.txt", "MySettings.bas", "MySettings.dat", "README.txt",
                          "tarnwick.exe", "uninstall.exe"])
        with open(os.path.join(folder, "tarnwick.exe"), "rb") as f:
            self.assertEqual(f.read(), program)

        run.focus(run.window)
        run.key("ctrl+x")
        self.assertEqual(run.read_message(), "Macro has not been written!")
        run.key("Return")
        self.assertEqual(run.wait(), 0, run.output)
        status = self.wine_status(os.path.join(folder, "uninstall.exe"), "/S",
                                  "_?=" + windows_folder)
        self.assertEqual(status, 0)
        # (Run in place, the uninstaller cannot remove itself.)
        self.assertEqual(sorted(n for n in os.listdir(folder) if n != "uninstall.exe"),
                         ["MySettings.bas", "MySettings.dat"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
