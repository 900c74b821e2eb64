"""The Windows program under Wine, from its zip and from its installer.

TARNWICK_WINDOWS_ZIP names the zip, TARNWICK_WINDOWS_SETUP the installer,
TARNWICK_GOLDEN_DIR the expected macros. The scenarios that the Linux
program shares are in tests/end_to_end/test_program.py; these are the
package's own and those of Windows' names and paths.
"""

import os
import zipfile

import pytest

import wine_harness as wh
from harness import assert_same_bytes, golden

UNUSUAL = "é ß 漢"

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"


@pytest.fixture(scope="module")
def zip_path():
    return os.environ["TARNWICK_WINDOWS_ZIP"]


def test_the_package_is_the_program_and_two_texts(zip_path):
    with zipfile.ZipFile(zip_path) as archive:
        names = set(archive.namelist())
        licence = archive.read("Tarnwick/LICENSE.txt").decode("utf-8")
    assert names == {"Tarnwick/tarnwick.exe", "Tarnwick/README.txt", "Tarnwick/LICENSE.txt"}
    # The notices of the runtime linked into the exe.
    for notice in ("MIT License", "GCC RUNTIME LIBRARY EXCEPTION", "mingw-w64"):
        assert notice in licence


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
