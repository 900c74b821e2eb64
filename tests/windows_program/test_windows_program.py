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
import time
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
    # The first page asks for whom; for all users, the next one offers
    # Program Files.
    assert "Just for &me (no administrator rights needed)" in texts, texts
    assert "For &all users of this computer (an administrator only)" in texts, texts
    shown.key("alt+a", "Return")
    folder = program_files(wine) + r"\Tarnwick"
    deadline = time.monotonic() + wh.TIMEOUT
    while folder not in texts and time.monotonic() < deadline:
        texts = wine.dialog_texts(title)
    assert folder in texts, texts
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


# ---- The install for all users ------------------------------------------------

MACHINE_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"
# The statuses of a silent installer or uninstaller that changes nothing.
RUNNING = 2
OTHER_INSTALL = 3


def setup_path():
    setup = os.environ.get("TARNWICK_WINDOWS_SETUP")
    if not setup:
        pytest.skip("no installer given (TARNWICK_WINDOWS_SETUP)")
    return setup


def machine_value(wine, key, name=None):
    """A value where a 32-bit program such as the installer keeps the machine's."""
    return wine.registry_value(key, name, view_32=True)


def contents(folder):
    """Every file under `folder` with its bytes."""
    found = {}
    for where, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(where, name), "rb") as f:
                found[os.path.relpath(os.path.join(where, name), folder)] = f.read()
    return found


def program_files(wine):
    """Where a 32-bit program's Program Files folder is, as Windows names it."""
    folder = wine.expand("ProgramFiles(x86)")
    return wine.expand("ProgramFiles") if folder.startswith("%") else folder


def test_install_for_all_users_upgrade_uninstall(installer_wine, cleanup):
    """/S /AllUsers: the program in Program Files, its entries the machine's;
    the other kind refused beside it, no change while another user runs it,
    and uninstalling leaves every user's files."""
    setup = setup_path()
    wine = installer_wine
    windows_folder = program_files(wine) + r"\Tarnwick"
    folder = wine.linux_path(windows_folder)
    users_programs = wine.linux_path(wine.expand("APPDATA") +
                                     r"\Microsoft\Windows\Start Menu\Programs")
    all_programs = wine.linux_path(wine.expand("ALLUSERSPROFILE") +
                                   r"\Microsoft\Windows\Start Menu\Programs")
    own_folder = wine.linux_path(wine.expand("LOCALAPPDATA") + r"\Programs\Tarnwick")

    assert wine.call("wine", setup, "/S", "/AllUsers")[0] == 0
    wine.wait_idle()
    assert sorted(os.listdir(folder)) == ["LICENSE.txt", "README.txt", "tarnwick.exe",
                                          "uninstall.exe"]
    assert os.path.isfile(os.path.join(all_programs, "Tarnwick.lnk"))
    assert not os.path.exists(os.path.join(users_programs, "Tarnwick.lnk"))
    assert machine_value(wine, MACHINE_KEY, "DisplayName") == "Tarnwick"
    assert machine_value(wine, MACHINE_KEY, "UninstallString") == (
        '"%s\\uninstall.exe"' % windows_folder)
    assert machine_value(wine, r"HKLM\Software\Classes\.bas\OpenWithProgids",
                         "Tarnwick.bas") == ""
    assert machine_value(wine, r"HKLM\Software\Classes\.bas") is None
    assert wine.registry_value(UNINSTALL_KEY, "DisplayName") is None

    # One install for a user: the user's own is refused beside it.
    assert wine.call("wine", setup, "/S", "/CurrentUser")[0] == OTHER_INSTALL
    assert not os.path.exists(own_folder)
    assert wine.registry_value(UNINSTALL_KEY, "DisplayName") is None

    # Files of the users' runs: in the program's folder and in a user's own
    # (the run below adds the work file MySettings.dat).
    data_folder = wine.linux_path(wine.expand("LOCALAPPDATA") + r"\Tarnwick")
    os.makedirs(data_folder, exist_ok=True)
    users_files = {os.path.join(folder, "MySettings.bas"): b"written here",
                   os.path.join(data_folder, "MySettings.bas"): b"her macro"}
    for path, data in users_files.items():
        with open(path, "wb") as f:
            f.write(data)

    # Another user's copy, on a desktop of its own where this one's windows
    # are not seen: the upgrade and the uninstall change nothing.
    other = wh.Run(wine, "explorer", args=("/desktop=another-user,640x480",
                                            windows_folder + r"\tarnwick.exe"))
    cleanup(other.kill)
    wine.server.find_window("Morvessa", run=other)
    before = contents(folder)
    assert wine.call("wine", setup, "/S", "/AllUsers")[0] == RUNNING
    # (_?= takes the rest of the line as it stands, quotes and all: the
    # folder by its short name, without a space.)
    short = wine.call("winepath", "-s", windows_folder)[1].strip()
    assert wine.call("wine", short + r"\uninstall.exe", "/S", "_?=" + short)[0] == RUNNING
    assert contents(folder) == before
    other.kill()
    wine.call("wineserver", "--kill")  # and what it started

    # Without a switch, the install that is there is upgraded.
    os.remove(os.path.join(folder, "README.txt"))
    assert wine.call("wine", setup, "/S")[0] == 0
    wine.wait_idle()
    assert os.path.isfile(os.path.join(folder, "README.txt"))
    assert not os.path.exists(own_folder)

    # Run in place, by the folder's short name, it is still the install for
    # all users that goes, all but the uninstaller itself.
    assert wine.call("wine", short + r"\uninstall.exe", "/S", "_?=" + short)[0] == 0
    assert sorted(os.listdir(folder)) == ["MySettings.bas", "MySettings.dat", "uninstall.exe"]
    for path, data in users_files.items():
        with open(path, "rb") as f:
            assert f.read() == data, path
    assert not os.path.exists(os.path.join(all_programs, "Tarnwick.lnk"))
    assert machine_value(wine, MACHINE_KEY, "DisplayName") is None
    assert machine_value(wine, r"HKLM\Software\Classes\.bas\OpenWithProgids",
                         "Tarnwick.bas") is None
    assert machine_value(wine, r"HKLM\Software\Classes\Tarnwick.bas") is None


def test_the_install_for_all_users_is_refused_beside_the_users_own(installer_wine):
    setup = setup_path()
    wine = installer_wine
    assert wine.call("wine", setup, "/S", "/CurrentUser")[0] == 0
    wine.wait_idle()
    assert wine.call("wine", setup, "/S", "/AllUsers")[0] == OTHER_INSTALL
    assert not os.path.exists(wine.linux_path(program_files(wine) + r"\Tarnwick"))
    assert machine_value(wine, MACHINE_KEY, "DisplayName") is None
    # The user's own is still there, and what /S alone upgrades.
    assert wine.call("wine", setup, "/S")[0] == 0
    wine.wait_idle()
    assert wine.registry_value(UNINSTALL_KEY, "DisplayName") == "Tarnwick"
    assert not os.path.exists(wine.linux_path(program_files(wine) + r"\Tarnwick"))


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
