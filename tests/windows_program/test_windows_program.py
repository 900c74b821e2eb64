"""The Windows program under Wine, from its zip and from its installer.

TARNWICK_WINDOWS_ZIP names the zip, TARNWICK_WINDOWS_SETUP the installer,
TARNWICK_GOLDEN_DIR the expected macros. The scenarios that the Linux
program shares are in tests/end_to_end/test_program.py; these are the
package's own and those of Windows' names and paths.
"""

import os
import re
import struct
import subprocess
import sys
import zipfile

import pytest

import wine_harness as wh
from harness import assert_same_bytes, golden

UNUSUAL = "é ß 漢"

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"


@pytest.fixture(scope="module")
def zip_path():
    return os.environ["TARNWICK_WINDOWS_ZIP"]


def test_the_package_is_the_program_and_two_texts(zip_path):
    with zipfile.ZipFile(zip_path) as archive:
        names = set(archive.namelist())
        licence = archive.read("Tarnwick/LICENSE.txt")
    assert names == {"Tarnwick/tarnwick.exe", "Tarnwick/README.txt", "Tarnwick/LICENSE.txt"}
    # UTF-8 with its byte order mark, which every Notepad from XP on reads as
    # UTF-8; after it, the notices as their authors wrote them, in CR LF lines.
    assert licence.startswith(b"\xef\xbb\xbf")
    text = licence[3:].decode("utf-8")
    assert "\ufeff" not in text
    assert "\n" not in text.replace("\r\n", "")

    def lines_of(path):
        with open(path, encoding="utf-8") as f:
            return f.read().replace("\n", "\r\n")

    assert text.startswith(lines_of(os.path.join(ROOT, "LICENSE")))
    # The runtime's notices, names beyond ASCII among them ("Schüller").
    runtime = lines_of("/usr/share/doc/mingw-w64-common/copyright")
    assert "\u00fc" in runtime and runtime in text
    assert "GCC RUNTIME LIBRARY EXCEPTION" in text


def resources(program, kind):
    """The resources of one kind (3 an icon, 14 a group of icons) in the
    32-bit Windows program `program`: {id: bytes}."""
    pe = int.from_bytes(program[0x3C:0x40], "little")
    sections = int.from_bytes(program[pe + 6:pe + 8], "little")
    optional = pe + 24
    table = optional + int.from_bytes(program[pe + 20:pe + 22], "little")
    root_rva = int.from_bytes(program[optional + 96 + 16:optional + 96 + 20], "little")

    def offset(rva):
        for i in range(sections):
            header = table + 40 * i
            size, address = struct.unpack_from("<II", program, header + 8)
            raw = int.from_bytes(program[header + 20:header + 24], "little")
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError("no section holds %#x" % rva)

    root = offset(root_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", program, root + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", program, root + directory + 16 + 8 * i)
            yield name, target

    found = {}
    for name, target in entries(0):
        if name != kind:
            continue
        for resource, languages in entries(target & 0x7FFFFFFF):
            for _, data in entries(languages & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", program, root + data)
                found[resource] = program[offset(rva):offset(rva) + size]
    return found


def test_the_program_has_icons_drawn_for_16_and_32_pixels(zip_path):
    with zipfile.ZipFile(zip_path) as archive:
        program = archive.read("Tarnwick/tarnwick.exe")
    (group,) = resources(program, 14).values()
    images = resources(program, 3)
    count = int.from_bytes(group[4:6], "little")
    by_size = {}
    for i in range(count):
        width, height, _, _, _, bits, _, image = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        by_size[width or 256] = (height or 256, bits, images[image])
    assert sorted(by_size) == [16, 24, 32, 48, 64, 256]
    for size in (16, 32):
        height, bits, image = by_size[size]
        assert (height, bits) == (size, 32)
        # A 32-bit bitmap (not PNG, which XP cannot show at these sizes),
        # drawn pixel by pixel: a few colours, each pixel opaque or clear but
        # for the rounded corners. A reduction of the large image blends
        # neighbours into many more, half covered along every edge.
        assert image[:4] == (40).to_bytes(4, "little")
        pixels = [image[40 + 4 * i:44 + 4 * i] for i in range(size * size)]
        colours = {pixel[:3] for pixel in pixels if pixel[3] == 255}
        partial = [pixel for pixel in pixels if 0 < pixel[3] < 255]
        assert len(colours) <= 8, (size, len(colours))
        assert len(partial) <= 12, (size, len(partial))


def test_the_drawn_small_icons_are_those_of_their_script(tmp_path):
    """app/windows/small_icons.py holds the drawing of the 16 and 32 pixel
    images; the checked-in icon holds them as drawn there."""
    icon = os.path.join(ROOT, "app", "windows", "tarnwick.ico")
    again = tmp_path / "again.ico"
    subprocess.run([sys.executable, os.path.join(ROOT, "app", "windows", "small_icons.py"), icon,
                    str(again)], check=True, timeout=60)
    with open(icon, "rb") as f:
        assert again.read_bytes() == f.read()


def test_the_program_is_a_windows_gui_program_with_its_resources(zip_path):
    with zipfile.ZipFile(zip_path) as archive:
        program = archive.read("Tarnwick/tarnwick.exe")
    pe = int.from_bytes(program[0x3C:0x40], "little")
    assert program[pe:pe + 4] == b"PE\0\0"
    optional = pe + 24
    assert int.from_bytes(program[optional:optional + 2], "little") == 0x10B  # PE32
    subsystem = int.from_bytes(program[optional + 68:optional + 70], "little")
    assert subsystem == 2  # IMAGE_SUBSYSTEM_WINDOWS_GUI: no console window
    # The manifest is kept as its own text; the version strings in UTF-16.
    for text in (b'level="asInvoker"', b"<dpiAwareness", b">PerMonitorV2<",
                 b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'):
        assert text in program
    for name, value in (("ProductName", "Tarnwick"), ("OriginalFilename", "tarnwick.exe")):
        assert (name + "\0").encode("utf-16-le") in program
        assert (value + "\0").encode("utf-16-le") in program


def test_a_second_copy_in_the_same_folder_is_refused(wine_program):
    program = wine_program
    folder = program.new_folder()
    first = program.start(folder)
    first.wait_for_window()
    second = program.start(folder)
    assert second.answer() == ('Cannot open the work file "%s": another program is using it'
                               % wh.windows_path(folder.file("MySettings.dat")))
    assert second.wait() != 0
    # The first copy goes on as before.
    first.focus(first.window)
    first.key("ctrl+w")
    assert first.answer() == program.written_to(folder.file("MySettings.bas"))
    assert first.wait() == 0, first.output
    assert_same_bytes(golden("initial.bas"), folder.read("MySettings.bas"))


def test_folder_and_file_names_beyond_ascii(wine_program):
    program = wine_program
    folder = program.new_folder("tarnwick-%s-" % UNUSUAL)
    run = program.start(folder)
    run.wait_for_window()
    target = folder.file("Makro %s" % UNUSUAL)
    program.save_as(run, target)
    assert run.answer() == program.written_to(target)
    assert run.wait() == 0, run.output
    assert_same_bytes(golden("initial.bas"), folder.read("Makro %s" % UNUSUAL))

    run = program.start(folder)
    run.wait_for_window()
    run.key("ctrl+w")
    assert run.answer() == program.written_to(folder.file("MySettings.bas"))
    assert run.wait() == 0, run.output
    assert_same_bytes(golden("initial.bas"), folder.read("MySettings.bas"))


def test_starts_from_an_earlier_macro_named_beyond_ascii(wine_program):
    program = wine_program
    folder = program.new_folder()
    given = folder.file("Früher %s.bas" % UNUSUAL)
    macro = golden("clicked_and_picked.bas")
    with open(given, "wb") as f:
        f.write(macro)
    run = program.start(folder, [wh.windows_path(given)])
    run.wait_for_window()
    run.key("ctrl+w")
    assert run.answer() == program.written_to(folder.file("MySettings.bas"))
    assert run.wait() == 0, run.output
    assert_same_bytes(macro, folder.read("MySettings.bas"))

    # The common dialog opens on the given macro: Enter, then Yes, writes it back.
    run = program.start(folder, [wh.windows_path(given)])
    run.wait_for_window()
    assert folder.read("MySettings.dat") == b""
    run.key("ctrl+s")
    run.save_dialog()
    run.key("Return")
    assert run.answer() == "Replace existing file?"
    assert run.answer() == program.written_to(given)
    assert run.wait() == 0, run.output
    assert_same_bytes(macro, folder.read(os.path.basename(given)))
    assert_same_bytes(macro, folder.read("MySettings.dat"))


@pytest.fixture
def installer_wine(server):
    """A new prefix of the test's own, whose server ends with its last
    program: the installer's steps are waited for that way."""
    wine = wh.Wine(server, persistent=False)
    yield wine
    wine.stop()


def test_install_run_reinstall_uninstall(installer_wine, cleanup):
    """The silent installer into a new prefix: run, install again, uninstall."""
    setup = os.environ.get("TARNWICK_WINDOWS_SETUP")
    if not setup:
        pytest.skip("no installer given (TARNWICK_WINDOWS_SETUP)")
    wine = installer_wine
    # Its pages name the program and its version, not the packaging tool.
    name = "Tarnwick " + re.fullmatch(r"tarnwick-(.+)-setup\.exe", os.path.basename(setup))[1]
    shown = wh.Run(wine, setup)
    cleanup(shown.kill)
    title = name + " Setup "  # Modern UI's pages end it in a space
    shown.focus(wine.server.find_window(title, run=shown))
    texts = wine.dialog_texts(title)
    assert name in texts, texts
    assert not [text for text in texts if "Nullsoft" in text or "NSIS" in text], texts
    shown.key("Escape")  # cancels before anything is installed
    wine.wait_idle()

    wine.run(setup, "/S")
    wine.wait_idle()
    local = wine.expand("LOCALAPPDATA")
    folder = wine.linux_path(local + r"\Programs\Tarnwick")

    def installed(name=""):
        return os.path.join(folder, name)

    def read(name):
        with open(installed(name), "rb") as f:
            return f.read()

    assert os.path.isfile(installed("tarnwick.exe")), folder
    start_menu = wine.linux_path(wine.expand("APPDATA") +
                                 r"\Microsoft\Windows\Start Menu\Programs")
    assert os.path.isfile(os.path.join(start_menu, "Tarnwick.lnk"))
    assert wine.registry_value(UNINSTALL_KEY, "DisplayName") == "Tarnwick"
    assert (wine.registry_value(UNINSTALL_KEY, "UninstallString") ==
            '"%s\\Programs\\Tarnwick\\uninstall.exe"' % local)
    # Offered under "Open with" for .bas files, not made their default.
    assert wine.registry_value(r"HKCU\Software\Classes\.bas\OpenWithProgids",
                               "Tarnwick.bas") == ""
    assert wine.registry_value(r"HKCU\Software\Classes\.bas") is None

    run = wh.Run(wine, installed("tarnwick.exe"))
    cleanup(run.kill)
    run.wait_for_window()
    run.key("ctrl+w")
    assert run.answer() == ("Macro has been written to %s\\Programs\\Tarnwick\\MySettings.bas"
                            % local)
    assert run.wait() == 0, run.output
    assert_same_bytes(golden("initial.bas"), read("MySettings.bas"))

    # Installing again replaces the program and keeps the macro.
    with open(installed("MySettings.bas"), "wb") as f:
        f.write(b"the user's macro")
    os.remove(installed("tarnwick.exe"))
    wine.run(setup, "/S")
    wine.wait_idle()
    assert os.path.isfile(installed("tarnwick.exe"))
    assert read("MySettings.bas") == b"the user's macro"

    # Uninstalling removes what was installed, and leaves the macros.
    with open(installed("saved.bas"), "wb") as f:
        f.write(b"saved")
    wine.run(installed("uninstall.exe"), "/S")
    wine.wait_idle()
    assert sorted(os.listdir(folder)) == ["MySettings.bas", "MySettings.dat", "saved.bas"]
    assert not os.path.exists(os.path.join(start_menu, "Tarnwick.lnk"))
    assert wine.registry_value(UNINSTALL_KEY, "DisplayName") is None
    assert wine.registry_value(r"HKCU\Software\Classes\.bas\OpenWithProgids",
                               "Tarnwick.bas") is None
