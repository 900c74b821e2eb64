"""The Windows program under Wine, from its zip and from its installer.

TARNWICK_WINDOWS_ZIP names the zip, TARNWICK_WINDOWS_SETUP the installer,
TARNWICK_GOLDEN_DIR the expected macros. The scenarios that the Linux
program shares are in tests/end_to_end/test_program.py; these are the
package's own and those of Windows' names and paths.
"""

import glob
import os
import pwd
import re
import shutil
import subprocess
import tempfile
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


def test_unzipped_where_the_user_may_not_write_it_writes_to_her_own_folder(server, package,
                                                                           cleanup):
    """The unzipped program in a Unix folder made unwritable (chmod a-w), run
    by a user who is not root, in a prefix of that user's own: the window
    opens, and the macro goes to Tarnwick in her Local Application Data;
    nothing in the program's folder changes."""
    if os.geteuid() != 0:
        pytest.skip("needs root to run the program as another user")
    user = pwd.getpwnam("nobody")
    ids = ["setpriv", "--reuid", str(user.pw_uid), "--regid", str(user.pw_gid), "--init-groups"]
    base = tempfile.mkdtemp(prefix="tarnwick-wine-user-")
    cleanup(shutil.rmtree, base, ignore_errors=True)
    os.chmod(base, 0o755)
    home = os.path.join(base, "home")
    os.mkdir(home)
    prefix = os.path.join(home, "prefix")
    arch = "win32" if os.environ.get("TARNWICK_WINE_WINDOWS_VERSION") == "winxp" else "win64"
    subprocess.run([wh.WINE_PREFIX, prefix, arch,
                    os.environ.get("TARNWICK_WINE_WINDOWS_VERSION", "")],
                   check=True, timeout=600, stdin=subprocess.DEVNULL)
    env = {**server.env(), "HOME": home, "WINEPREFIX": prefix, "WINEARCH": arch,
           "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree=;mshtml=;winemenubuilder.exe=d"}
    # Made by root: its server ended, and the name of that server's folder,
    # which Debian's Wine keeps in the prefix, gone, so that the user's own
    # server makes one of hers.
    subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
    if os.path.exists(os.path.join(prefix, "wineserver")):
        os.remove(os.path.join(prefix, "wineserver"))
    subprocess.run(["chown", "-R", "%d:%d" % (user.pw_uid, user.pw_gid), home], check=True)
    cleanup(subprocess.run, [*ids, "wineserver", "-k"], env=env, capture_output=True)

    folder = wh.ProgramFolder(package, "tarnwick-unwritable-")
    cleanup(folder.remove)
    os.chmod(folder.base, 0o755)
    for name in os.listdir(folder.path):
        os.chmod(os.path.join(folder.path, name), 0o555)
    os.chmod(folder.path, 0o555)
    before = sorted(os.listdir(folder.path))
    with tempfile.TemporaryFile() as log:
        process = subprocess.Popen([*ids, "wine", folder.program], env=env, cwd="/",
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        cleanup(process.kill)
        window = server.find_window("Morvessa")
        server.xdotool("windowfocus", "--sync", window)
        server.xdotool("key", "--delay", "20", "ctrl+w")
        box = server.find_window("Tarnwick")
        server.xdotool("windowfocus", "--sync", box)
        server.xdotool("key", "--delay", "20", "Return")
        status = process.wait(timeout=wh.TIMEOUT)
        log.seek(0)
        assert status == 0, log.read().decode(errors="replace")
    users = os.path.join(prefix, "drive_c", "users", user.pw_name)
    written = glob.glob(os.path.join(glob.escape(users), "**", "Tarnwick", "MySettings.bas"),
                        recursive=True)
    assert len(written) == 1, written
    local = os.path.dirname(os.path.dirname(written[0]))
    assert os.path.basename(local) in ("Local", "Application Data"), written
    with open(written[0], "rb") as f:
        assert_same_bytes(golden("initial.bas"), f.read())
    assert sorted(os.listdir(folder.path)) == before
