"""The native Windows program as shipped: its file, its imports and its window.

TARNWICK_WINDOWS_ZIP names the zip whose Tarnwick/tarnwick.exe is tested;
TARNWICK_WINDOW_PROBE the probe (tests/windows_program/window_probe.cc) that
reads the window from outside under Wine. The window is compared with the
design's transcriptions, tests/window/expected_window.txt at 96 dpi and
expected_window_144dpi.txt beside it; the imports with native_imports.txt
beside this file.
"""

import dataclasses
import math
import os
import shutil
import struct
import subprocess
import sys
import zipfile

import pytest

import wine_harness as wh
from harness import assert_same_bytes, golden

ZIP = os.environ["TARNWICK_WINDOWS_ZIP"]
SETUP = os.environ.get("TARNWICK_WINDOWS_SETUP")
PROBE = os.environ.get("TARNWICK_WINDOW_PROBE")
# Makes the window in its own process and reads its fonts and the parts of its
# combo boxes (window_inside.cc).
INSIDE_PROBE = os.environ.get("TARNWICK_WINDOW_INSIDE")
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
        # Data directories start at 96 in PE32: export, import, resource, ...
        self.import_rva = struct.unpack_from("<I", data, self.optional + 96 + 8)[0]
        self.resource_rva = struct.unpack_from("<I", data, self.optional + 96 + 16)[0]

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

    def resources(self, kind):
        """The resources of one kind (3 an icon, 14 a group of icons): {id: bytes}."""
        root = self.offset(self.resource_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, root + directory + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, root + directory + 16 + 8 * i)

        found = {}
        for name, kinds in entries(0):
            if name != kind:
                continue
            for resource, languages in entries(kinds & 0x7FFFFFFF):
                for _, leaf in entries(languages & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, root + leaf)
                    found[resource] = self.data[self.offset(rva):self.offset(rva) + size]
        return found


# ---- tarnwick.exe of the zip, read as Windows' loader reads it ----------------

@pytest.fixture(scope="module")
def exe():
    return PortableExecutable(program_bytes())


def test_a_32_bit_gui_program_for_xp_without_time_stamp(exe):
    assert exe.machine == 0x14C  # i386
    assert exe.magic == 0x10B  # PE32
    assert exe.subsystem == 2  # Windows GUI: no console
    assert (exe.subsystem_major, exe.subsystem_minor) == (5, 1)
    assert (exe.os_major, exe.os_minor) == (5, 1)
    assert exe.timestamp == 0


def test_its_manifest(exe):
    for text in (b'processorArchitecture="x86"', b'level="asInvoker"',
                 b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                 b">true/pm<", b">PerMonitorV2<",
                 b"{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
                 b"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
                 b"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
                 b"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
                 b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"):  # 10 and 11
        assert text in exe.data, "the manifest lacks %s" % text.decode()


def test_icons_drawn_for_16_and_32_pixels(exe):
    (group,) = exe.resources(14).values()
    images = exe.resources(3)
    count = struct.unpack_from("<H", group, 4)[0]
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
        assert struct.unpack_from("<I", image)[0] == 40
        pixels = [image[40 + 4 * i:44 + 4 * i] for i in range(size * size)]
        colours = {pixel[:3] for pixel in pixels if pixel[3] == 255}
        partial = [pixel for pixel in pixels if 0 < pixel[3] < 255]
        assert len(colours) <= 8, "%d colours at %d pixels" % (len(colours), size)
        assert len(partial) <= 12, "%d pixels half covered at %d" % (len(partial), size)


def test_the_icon_holds_the_small_images_as_their_script_draws_them(tmp_path):
    """app/win32/small_icons.py draws the 16 and 32 pixel images; run
    again on the checked-in icon, it changes nothing."""
    windows = os.path.join(HERE, "..", "..", "app", "win32")
    icon = os.path.join(windows, "tarnwick.ico")
    again = tmp_path / "again.ico"
    subprocess.run([sys.executable, os.path.join(windows, "small_icons.py"), icon, str(again)],
                   check=True, timeout=60)
    with open(icon, "rb") as f:
        assert again.read_bytes() == f.read(), "tarnwick.ico differs from small_icons.py's drawing"


def test_imports_only_what_the_list_says_windows_xp_has(exe):
    listed = {}
    with open(os.path.join(HERE, "native_imports.txt"), encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            dll, function, oldest = line.split(None, 2)
            assert oldest in WINDOWS_VERSIONS, "line %d: %r" % (number, oldest)
            listed[(dll.lower(), function)] = oldest
    found = exe.imports()
    assert sorted(found - set(listed)) == [], "imported but not in native_imports.txt"
    assert sorted(set(listed) - found) == [], "in native_imports.txt but not imported"


# ---- The window at one pixel density, read from its child windows -------------

# The columns of the design's transcriptions.
FIELDS = ("name", "kind", "container", "caption", "tooltip", "enabled", "start", "list",
          "rectangle", "order")


def read_expected(name):
    rows = []
    with open(os.path.join(WINDOW_DIR, name), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            rows.append([field.strip() for field in line.rstrip("\n").split(" | ")])
    return rows


@dataclasses.dataclass(frozen=True)
class Density:
    """A pixel density and what the window is at it."""

    dpi: int
    expected_file: str
    client: str
    line1: str


# 5628 x 5460 twips, and the rule of 5640 twips, at 96 dpi; at 144 dpi
# round(twips * 144 / 1440): 5628 -> 562.8, 5460 -> 546, 5640 -> 564.
DENSITIES = [Density(96, "expected_window.txt", "375 364", "0 0 376 1"),
             Density(144, "expected_window_144dpi.txt", "563 546", "0 0 564 1")]
# The zip's program, and the one built as on XP: the window through the
# fallbacks of a system without the functions of Windows 10 (the monitor's
# density, the frame at a density).
PROGRAMS = ["shipped", "as_on_xp"]


@dataclasses.dataclass(frozen=True)
class ProbedWindow:
    """What the probe read of the window at one density."""

    density: Density
    status: int
    output: str
    errors: str

    def read(self):
        """The controls by id and the other lines by their first field."""
        assert self.status == 0, self.errors
        controls, other = {}, {}
        for line in self.output.splitlines():
            fields = [field.strip() for field in line.split(" | ")]
            if fields[0].isdigit():
                controls[int(fields[0])] = fields[1:]
            else:
                other[fields[0]] = fields[1:]
        return controls, other


@pytest.fixture(scope="module",
                params=[(density, program) for program in PROGRAMS for density in DENSITIES],
                ids=lambda param: "%ddpi-%s" % (param[0].dpi, param[1]))
def window(request, server, package):
    """The window of one program, probed in a new prefix set to one density."""
    density, which = request.param
    if not PROBE:
        pytest.skip("no window probe given")
    if which == "as_on_xp" and not AS_ON_XP:
        pytest.skip("no program built as on XP")
    folder = wh.ProgramFolder(package, "tarnwick-native-")
    request.addfinalizer(folder.remove)
    if which == "as_on_xp":
        shutil.copyfile(AS_ON_XP, folder.program)
    wine = wh.Wine(server, persistent=False)
    request.addfinalizer(wine.stop)
    status, _, errors = wine.call("wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                                  "LogPixels", "/t", "REG_DWORD", "/d", str(density.dpi), "/f")
    if status != 0:
        raise RuntimeError("cannot set the pixel density: " + errors)
    wine.wait_idle()
    status, output, errors = wine.call("wine", PROBE, wh.windows_path(folder.program),
                                       display=True, timeout=120)
    return ProbedWindow(density, status, output, errors)


def test_every_control_as_designed(window):
    # Each control's id is 100 plus its place in the keyboard order.
    controls, _ = window.read()
    name = window.density.expected_file
    expected = read_expected(name)
    by_name = {row[0]: row for row in expected}
    for number, row in enumerate(expected, start=1):
        probed = controls.get(100 + int(row[9]))
        assert probed is not None, "control %d of %s, %s: missing" % (number, name, row[0])
        kind, caption, tooltip, enabled, start, items, rect = probed
        left, top, width, height = (int(n) for n in rect.split())
        if row[2] != "window":
            frame = controls[100 + int(by_name[row[2]][9])]
            frame_left, frame_top = (int(n) for n in frame[6].split()[:2])
            left, top = left - frame_left, top - frame_top
        found = [row[0], kind, row[2], caption, tooltip, enabled, start, items,
                 "%d %d %d %d" % (left, top, width, height), row[9]]
        for field, want, got in zip(FIELDS, row, found):
            assert got == want, "control %d of %s, %s: %s is %s, designed %s" % (
                number, name, row[0], field, got, want)
        assert len(found) == len(row), "control %d of %s, %s: %d fields, designed %d" % (
            number, name, row[0], len(found), len(row))
    assert len(controls) == len(expected), "controls: %s" % sorted(controls)


def test_client_area_and_rule(window):
    _, other = window.read()
    assert other.get("client") == [window.density.client]
    assert other.get("line") == [window.density.line1]


def test_placed_in_the_middle_of_the_screen(window):
    # Left = (screen width - window width) / 2 in twips, the outer size of
    # the window, frame and menu bar included; to pixels, halves away
    # from zero. (A single float holds these sums exactly.)
    _, other = window.read()
    left, top, width, height = (int(n) for n in other["outer"][0].split())
    screen_width, screen_height = (int(n) for n in other["screen"][0].split())
    assert (left, top) == (math.floor((screen_width - width) / 2 + 0.5),
                           math.floor((screen_height - height) / 2 + 0.5))


def test_tab_walks_the_keyboard_order_past_disabled_boxes(window):
    _, other = window.read()
    expected = read_expected(window.density.expected_file)
    takes_focus = sorted(int(row[9]) for row in expected
                         if row[1] not in ("frame", "label") and row[5] == "enabled")
    assert other.get("tab") == [" ".join(str(100 + n) for n in takes_focus)]


# ---- What a screen reader finds: the order of the child windows, oleacc ------

def read_names():
    """accessible_names.txt beside the design file: name -> (name spoken, shortcut)."""
    return {row[0]: tuple(field.strip('"') if field != "-" else "" for field in row[1:])
            for row in read_expected("accessible_names.txt")}


def test_each_label_directly_before_its_box_and_each_frame_before_what_it_holds(window):
    # Windows names a combo box by the text directly before it in z-order,
    # and a screen reader finds a control's frame among the windows before it.
    controls, other = window.read()
    zorder = [int(n) for n in other["zorder"][0].split()]
    expected = read_expected(window.density.expected_file)
    names = read_names()
    ids = {row[0]: 100 + int(row[9]) for row in expected}
    assert sorted(zorder) == sorted(ids.values()), "z-order: %s" % zorder
    place = {id_: zorder.index(id_) for id_ in zorder}
    for row in expected:
        at = place[ids[row[0]]]
        if row[1] == "combo box":
            before = controls[zorder[at - 1]]
            assert before[0] in ("label", "check box"), "before %s: a %s" % (row[0], before[0])
            caption = before[1].strip('"').replace("&", "").rstrip(":")
            assert caption == names[row[0]][0], "before %s: %s" % (row[0], before[1])
        if row[2] != "window":
            assert place[ids[row[2]]] < at, "%s before its frame %s" % (row[0], row[2])
    # Frames and labels stand between them; the focusable controls keep
    # the keyboard order.
    focusable = [id_ for id_ in zorder if controls[id_][0] not in ("frame", "label")]
    assert focusable == sorted(focusable)


def accessible(window):
    """What oleacc said of each control: id -> (name, availability,
    focusability, keyboard shortcut)."""
    _, other = window.read()
    found = {}
    for line in window.output.splitlines():
        fields = [field.strip() for field in line.split(" | ")]
        if fields[0] == "acc":
            assert fields[2] != "none", "no accessible object for control %s" % fields[1]
            found[int(fields[1])] = (fields[2].strip('"'), fields[3], fields[4],
                                     fields[5].strip('"'))
    return found


def test_what_wine_s_accessibility_interface_shows_is_the_table_s(window):
    # Under Wine oleacc names a control by its own text: every check box,
    # frame and label then by the name of the table; the disabled boxes are
    # unavailable and not focusable. Where Wine takes the annotation of a
    # name or of a keyboard shortcut, that is the table's too.
    found = accessible(window)
    names = read_names()
    expected = read_expected(window.density.expected_file)
    for row in expected:
        name, availability, focusability, shortcut = found[100 + int(row[9])]
        spoken, keys = names[row[0]]
        if row[1] in ("check box", "frame", "label"):
            assert name == spoken, "%s is named %r, not %r" % (row[0], name, spoken)
        elif row[1] == "push button":
            assert name in (spoken, row[3].strip('"')), "%s is named %r" % (row[0], name)
        if row[5] == "disabled":
            assert (availability, focusability) == ("unavailable", "not focusable"), row[0]
        else:
            assert availability == "available", row[0]
        # A frame's own access key, which Wine reads from its caption.
        own = "Alt+" + row[3].split("&")[1][0].upper() if "&" in row[3] else ""
        assert shortcut in ("", keys, own), "%s has the shortcut %r, not %r" % (
            row[0], shortcut, keys)


@pytest.mark.parametrize("moved", ["", " at 120 dpi"])
def test_a_box_under_the_mouse_shows_its_tooltip(window, moved):
    # The mouse resting on each disabled control and on the first enabled
    # control with a tooltip of each kind (a combo box on its text part):
    # its tooltip of the design, also after a move onto a monitor of another
    # density.
    expected = read_expected(window.density.expected_file)
    hovered = {}
    for line in window.output.splitlines():
        fields = [field.strip() for field in line.split(" | ")]
        if fields[0] == "hover" + moved:
            hovered[int(fields[1])] = fields[2]
    rows = {100 + int(row[9]): row for row in expected}
    disabled = sorted(id_ for id_, row in rows.items() if row[5] == "disabled")
    assert sorted(id_ for id_ in hovered if rows[id_][5] == "disabled") == disabled
    kinds = {row[1] for row in rows.values() if row[5] == "enabled" and row[4] != '""'}
    assert sorted(rows[id_][1] for id_ in hovered if rows[id_][5] == "enabled") == sorted(kinds)
    for id_, shown in hovered.items():
        assert shown == rows[id_][4], "%s shows %s%s, designed %s" % (rows[id_][0], shown, moved,
                                                                     rows[id_][4])


def test_every_box_has_its_left_border_and_nothing_paints_over_a_control(window):
    # At the density of the prefix, and after a move to 120 dpi: the left
    # border of every combo box is drawn ("Hilight Color"'s label shares a
    # pixel with it), and a frame or label that paints itself anew alone
    # changes no pixel of any control.
    controls, other = window.read()
    combos = sorted(id_ for id_, fields in controls.items() if fields[0] == "combo box")
    for density in ("", " at 120 dpi"):
        borders = {}
        for line in window.output.splitlines():
            fields = [field.strip() for field in line.split(" | ")]
            if fields[0] == "border" + density:
                borders[int(fields[1])] = int(fields[2])
        assert sorted(borders) == combos
        assert borders == {id_: 0 for id_ in combos}, "pixels of face colour in the left border" \
            "%s: %s" % (density, borders)
        assert other["painted over" + density] == [""], "painted over%s" % density


def test_moved_to_a_monitor_of_120_dpi_at_the_place_the_system_suggests(window):
    # WM_DPICHANGED suggests (40, 30); the client area becomes 5628 x 5460
    # twips at 120 dpi, round(twips / 12): 469 x 455.
    _, other = window.read()
    assert other["at 120 dpi"] == ["40 30", "469 455"]


# Check boxes, buttons and combo boxes in 8 points, frames and labels in 7.8
# points bold, -round(points * dpi / 72) pixels high: at 96 dpi 10.67 and
# 10.4, at 120 dpi 13.33 and 13, at 144 dpi 16 and 15.6; the bitmap MS Sans
# Serif where it has sizes (96 and 120 dpi), Microsoft Sans Serif elsewhere.
FONTS = {
    "96": {"control": ("MS Sans Serif", -11, 400), "caption": ("MS Sans Serif", -10, 700)},
    "120": {"control": ("MS Sans Serif", -13, 400), "caption": ("MS Sans Serif", -13, 700)},
    "144": {"control": ("Microsoft Sans Serif", -16, 400),
            "caption": ("Microsoft Sans Serif", -16, 700)},
}


@pytest.fixture(scope="module")
def inside(wine):
    """What window_inside.cc writes, made at the prefix's 96 dpi and then
    moved onto monitors of 120, 144 and 96 dpi: its lines."""
    if not INSIDE_PROBE:
        pytest.skip("no probe of the window's inside given")
    status, output, errors = wine.call("wine", INSIDE_PROBE, display=True, timeout=120)
    assert status == 0, "the probe of the window's inside ended with %d: %s" % (status, errors)
    return output.replace("\r\n", "\n").splitlines()


def test_each_control_s_font_at_each_density(inside):
    found = {}
    for line in inside:
        if line.startswith("combo | "):
            continue
        density, id_, face, height, weight = (field.strip() for field in line.split(" | "))
        found[(density, int(id_))] = (face, int(height), int(weight))
    expected = read_expected("expected_window.txt")
    for density, want in [("start", FONTS["96"])] + sorted(FONTS.items()):
        for row in expected:
            kind = "caption" if row[1] in ("frame", "label") else "control"
            got = found.get((density, 100 + int(row[9])))
            assert got == want[kind], "%s at %s dpi: %s, designed %s" % (row[0], density, got,
                                                                      want[kind])


def test_each_combo_box_s_parts_at_each_density(inside):
    # Its text part, the heights it answers, its list as it drops, as they
    # were when the window was last changed with intent: a way of fitting the
    # boxes that gives the same boxes but another list or text part is seen
    # here, where the design file sees only the box.
    expected = [" | ".join(row) for row in read_expected("expected_combo_boxes.txt")]
    found = [line for line in inside if line.startswith("combo | ")]
    for number, (want, got) in enumerate(zip(expected, found), start=1):
        assert got == want, "combo box line %d: %r, expected %r" % (number, got, want)
    assert len(found) == len(expected), "%d lines of combo boxes, expected %d" % (len(found),
                                                                                len(expected))


# ---- Keys a person presses in the native window, in its own message loop ------

def test_an_access_key_and_text_that_names_no_item(wine_program):
    program = wine_program
    folder = program.new_folder("tarnwick-keys-")
    run = program.start(folder)
    run.wait_for_window()
    run.key("alt+v", "space")  # to "Apply to views:", which Space checks
    run.click_twips(4080 + 400, 4740 + 144)  # the text of cboHilight
    run.key("ctrl+a")
    run.type("Purple")
    run.key("ctrl+w")
    assert run.read_message() == program.written_to(folder.file("MySettings.bas"))
    run.key("Return")
    assert run.wait() == 0, run.output
    # The highlight colour as at start: the typed text counts as no choice.
    assert_same_bytes(golden("initial_apply_views.bas"), folder.read("MySettings.bas"))


def test_the_menu_keys_come_first_inside_a_combo_boxs_text(wine_program):
    program = wine_program
    folder = program.new_folder("tarnwick-keys-")
    run = program.start(folder)
    run.wait_for_window()
    run.click_twips(1380 + 400, 4740 + 144)  # the text of cboFenceMode
    run.key("ctrl+a")
    run.key("ctrl+s")  # the Save dialog, not a selection saved
    dialog = run.save_dialog()
    run.key("Escape")
    program.server.wait_gone(dialog)
    run.focus(run.window)
    run.key("ctrl+x")  # Exit No Save, not a cut
    assert run.read_message() == "Macro has not been written!"
    run.key("Return")
    assert run.wait() == 0, run.output
    assert folder.read("MySettings.dat") == b""


def message_box(server, wine):
    """The buttons, the default button and the text of the "Tarnwick" box,
    read from its own windows."""
    server.find_window("Tarnwick", timeout=wh.TIMEOUT)
    answer = wine.probe("--message", "Tarnwick")
    fields = dict(line.split("=", 1) for line in answer.split("\n", 2)[:2])
    return fields["buttons"], fields["default"], answer.split("text=", 1)[1]


@pytest.mark.skipif(not PROBE, reason="no window probe given")
def test_the_questions_buttons_and_default(wine_program, wine):
    program = wine_program
    folder = program.new_folder("tarnwick-keys-")
    run = program.start(folder)
    run.wait_for_window()
    target = folder.file("old.bas")
    with open(target, "wb") as f:
        f.write(b"old")
    run.key("ctrl+s")
    run.save_dialog()
    run.key("ctrl+a")
    run.type(wh.windows_path(target))
    run.key("Return")
    assert message_box(program.server, wine) == ("Yes No", "Yes", "Replace existing file?")
    run.key("n")
    run.focus(run.window)
    run.key("ctrl+x")
    assert message_box(program.server, wine) == ("OK", "OK", "Macro has not been written!")
    run.key("Return")
    assert run.wait() == 0, run.output


# ---- The installer: 32-bit, DPI-aware, over the Qt version, not while it runs -

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"
# What the Qt version of Tarnwick put beside its program.
QT_VERSION_FILES = ["Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "libstdc++-6.dll",
                    "libgcc_s_seh-1.dll", "libwinpthread-1.dll", "platforms/qwindows.dll",
                    "styles/qwindowsvistastyle.dll", "licenses/Qt/LGPL-3.0-only.txt",
                    "licenses/SOURCES.txt"]


@pytest.fixture(scope="module")
def setup_exe():
    """The installer, where one is given."""
    if not SETUP:
        pytest.skip("no installer given")
    return SETUP


def test_a_32_bit_installer_aware_of_the_pixel_density(setup_exe):
    with open(setup_exe, "rb") as f:
        setup = PortableExecutable(f.read())
    assert setup.machine == 0x14C
    assert b'WindowsSettings">true</dpiAware>' in setup.data


def wine_status(wine, *command):
    """The status of a Windows program run to its end on the test's display,
    where its windows (and so Tarnwick's) are shown."""
    process = subprocess.run(["wine", *command], env=wine.env(), stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             timeout=wh.TIMEOUT)
    return process.returncode


def test_over_the_qt_version_and_never_while_tarnwick_runs(setup_exe, wine, cleanup):
    local = wine.expand("LOCALAPPDATA")
    windows_folder = local + r"\Programs\Tarnwick"
    folder = wine.linux_path(windows_folder)
    for name in QT_VERSION_FILES + ["tarnwick.exe", "MySettings.bas"]:
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"of the Qt version" if name != "MySettings.bas" else b"the user's")

    assert wine_status(wine, setup_exe, "/S") == 0
    assert sorted(os.listdir(folder)) == ["LICENSE.txt", "MySettings.bas", "README.txt",
                                          "tarnwick.exe", "uninstall.exe"]
    with open(os.path.join(folder, "MySettings.bas"), "rb") as f:
        assert f.read() == b"the user's"
    shipped = sum(os.path.getsize(os.path.join(folder, n))
                  for n in ("LICENSE.txt", "README.txt", "tarnwick.exe"))
    assert wine.registry_value(UNINSTALL_KEY, "EstimatedSize") == hex((shipped + 1023) // 1024)

    run = wh.Run(wine, os.path.join(folder, "tarnwick.exe"))
    cleanup(run.kill)
    run.wait_for_window()
    with open(os.path.join(folder, "tarnwick.exe"), "rb") as f:
        program = f.read()
    # Silent, with Tarnwick open: a status that says so, and nothing changed.
    assert wine_status(wine, setup_exe, "/S") != 0
    status = wine_status(wine, os.path.join(folder, "uninstall.exe"), "/S",
                         "_?=" + windows_folder)
    assert status != 0
    assert sorted(os.listdir(folder)) == ["LICENSE.txt", "MySettings.bas", "MySettings.dat",
                                          "README.txt", "tarnwick.exe", "uninstall.exe"]
    with open(os.path.join(folder, "tarnwick.exe"), "rb") as f:
        assert f.read() == program

    run.focus(run.window)
    run.key("ctrl+x")
    assert run.read_message() == "Macro has not been written!"
    run.key("Return")
    assert run.wait() == 0, run.output
    status = wine_status(wine, os.path.join(folder, "uninstall.exe"), "/S",
                         "_?=" + windows_folder)
    assert status == 0
    # (Run in place, the uninstaller cannot remove itself.)
    assert sorted(n for n in os.listdir(folder) if n != "uninstall.exe") == ["MySettings.bas",
                                                                             "MySettings.dat"]


# ---- Nothing in the program's folder is loaded as code ------------------------

# A DLL that only leaves a mark beside itself (its name with ".loaded" added)
# when a process loads it (tests/windows_program/planted_dll.cc).
PLANTED_DLL = os.environ.get("TARNWICK_PLANTED_DLL")
# Names that the common controls and dialogs, the shell, and the system
# beneath them load by name while the program runs, rather than import when
# it starts; shcore and shlwapi are what Wine's shell32 imports.
# Not planted: those that Wine's own system DLLs import when they are loaded
# (version, winspool.drv), or that Wine's loader looks for apart from the
# search the program sets (msimg32, for Wine's uxtheme): under Wine nothing a
# program does keeps them out.
PLANTED_NAMES = ["uxtheme", "dwmapi", "propsys", "cryptbase", "cryptsp", "rsaenh", "winmm",
                 "oleacc", "usp10", "msvfw32", "shcore", "shlwapi"]


def marks(folder):
    return sorted(name for name in os.listdir(folder.path) if name.endswith(".loaded"))


@pytest.mark.skipif(not PLANTED_DLL, reason="no planted DLL given")
# Wine's own settings, and Wine told to prefer a DLL found in the search
# over its own.
@pytest.mark.parametrize("order", ["", "n,b"], ids=["wine_s_defaults", "native_first"])
def test_no_dll_beside_the_program_is_loaded(wine_program, wine, cleanup, order):
    program = wine_program
    folder = program.new_folder("tarnwick-planted-")
    for name in PLANTED_NAMES:
        shutil.copyfile(PLANTED_DLL, folder.file(name + ".dll"))
    prefer = {"WINEDLLOVERRIDES": wine.env()["WINEDLLOVERRIDES"] + ";" +
              ",".join(PLANTED_NAMES) + "=" + order} if order else {}
    target = folder.file("old.bas")
    with open(target, "wb") as f:
        f.write(b"old")

    run = wh.Run(wine, folder.program, env=prefer)
    cleanup(run.kill)
    run.wait_for_window()
    assert marks(folder) == [], "loaded at start"
    program.save_as(run, target)
    assert run.answer("y") == "Replace existing file?"
    assert run.answer() == program.written_to(target)
    assert run.wait() == 0, run.output
    assert marks(folder) == [], "loaded by Save As"
    # What the replace took out is gone with the run.
    assert [name for name in os.listdir(folder.path) if name.startswith(".tarnwick-")] == []

    run = wh.Run(wine, folder.program, env=prefer)
    cleanup(run.kill)
    run.wait_for_window()
    run.key("ctrl+w")
    assert run.answer() == program.written_to(folder.file("MySettings.bas"))
    assert run.wait() == 0, run.output
    assert marks(folder) == [], "loaded by Write Macro"
    assert_same_bytes(golden("initial.bas"), folder.read("MySettings.bas"))
    assert_same_bytes(golden("initial.bas"), folder.read("old.bas"))


# ---- Links under Wine -----------------------------------------------------------

# What a Unix link at a name leads to: another user's file of the user's,
# outside the program's folder, which must keep its bytes and its place.
NOTES = b"the user's own notes\n"
IS_A_LINK = "it is a link, not a file of its own"
TEMPORARY = ".tarnwick-"


def own_notes(program):
    """A file of the user's in a folder of its own, and its path."""
    home = program.new_folder("tarnwick-home-")
    notes = os.path.join(home.base, "notes.txt")
    with open(notes, "wb") as f:
        f.write(NOTES)
    return notes


def assert_untouched(notes):
    with open(notes, "rb") as f:
        assert f.read() == NOTES
    assert sorted(os.listdir(os.path.dirname(notes))) == ["Tarnwick", "notes.txt"]


def leftovers(folder):
    return [name for name in os.listdir(folder.path) if name.startswith(TEMPORARY)]


# A link to a file elsewhere, and to a file beside it whose name differs
# only in case (one name to Windows, two to Linux).
@pytest.mark.parametrize("beside", [False, True], ids=["elsewhere", "beside_in_another_case"])
def test_a_unix_link_at_the_macro_is_replaced_by_the_macro_itself(wine_program, beside):
    program = wine_program
    notes = own_notes(program)
    folder = program.new_folder("tarnwick-links-")
    if beside:
        os.rename(notes, folder.file("mysettings.bas"))
        os.symlink("mysettings.bas", folder.file("MySettings.bas"))
    else:
        os.symlink(notes, folder.file("MySettings.bas"))
    run = program.start(folder)
    run.wait_for_window()
    run.key("ctrl+w")
    assert run.answer() == program.written_to(folder.file("MySettings.bas"))
    assert run.wait() == 0, run.output
    assert not os.path.islink(folder.file("MySettings.bas"))
    assert_same_bytes(golden("initial.bas"), folder.read("MySettings.bas"))
    if beside:
        assert folder.read("mysettings.bas") == NOTES
    else:
        assert_untouched(notes)
    assert leftovers(folder) == []


def test_a_unix_link_at_the_work_file_stops_the_program_at_start(wine_program):
    program = wine_program
    notes = own_notes(program)
    folder = program.new_folder("tarnwick-links-")
    os.symlink(notes, folder.file("MySettings.dat"))
    run = program.start(folder)
    assert run.answer() == 'Cannot open the work file "%s": %s' % (
        program.shown(folder.file("MySettings.dat")), IS_A_LINK)
    assert run.wait() == 1, run.output
    assert os.readlink(folder.file("MySettings.dat")) == notes
    assert_untouched(notes)


# A link chosen in Save As is refused without the question, since who made
# it cannot be known.
def test_a_unix_link_chosen_in_save_as_is_refused(wine_program):
    program = wine_program
    notes = own_notes(program)
    folder = program.new_folder("tarnwick-links-")
    chosen = folder.file("report.bas")
    os.symlink(notes, chosen)
    run = program.start(folder)
    run.wait_for_window()
    program.save_as(run, chosen)
    assert run.answer() == 'Cannot write the macro to "%s": %s' % (program.shown(chosen),
                                                                   IS_A_LINK)
    assert run.wait() == 1, run.output
    assert os.readlink(chosen) == notes
    assert_untouched(notes)
    assert leftovers(folder) == []


def test_a_unix_link_to_nothing_is_a_free_name_and_nothing_is_made_where_it_leads(wine_program):
    """Wine shows such a link to no Windows call but the making of a file:
    the name is free to the program, and the macro takes the link's place."""
    program = wine_program
    notes = own_notes(program)
    nowhere = os.path.join(os.path.dirname(notes), "new.txt")
    folder = program.new_folder("tarnwick-links-")
    chosen = folder.file("report.bas")
    os.symlink(nowhere, chosen)
    os.symlink(nowhere, folder.file("MySettings.dat"))
    run = program.start(folder)
    assert run.answer() == 'Cannot open the work file "%s": %s' % (
        program.shown(folder.file("MySettings.dat")), IS_A_LINK)
    assert run.wait() == 1, run.output
    assert not os.path.lexists(nowhere)
    os.remove(folder.file("MySettings.dat"))
    run = program.start(folder)
    run.wait_for_window()
    program.save_as(run, chosen)
    assert run.answer() == program.written_to(chosen)
    assert run.wait() == 0, run.output
    assert_same_bytes(golden("initial.bas"), folder.read("report.bas"))
    assert_untouched(notes)


def test_the_prefix_s_own_folder_links_on_the_way_are_no_link(wine_program, wine):
    """The Documents folder of the prefix's user is a link into the Linux
    home: a file in it is the file of its name."""
    program = wine_program
    documents = wine.linux_path(wine.expand("USERPROFILE") + r"\Documents")
    assert os.path.islink(documents)
    name = "tarnwick-%d.bas" % os.getpid()
    path = os.path.join(documents, name)
    with open(path, "wb") as f:
        f.write(b"old")
    try:
        folder = program.new_folder("tarnwick-links-")
        run = program.start(folder)
        run.wait_for_window()
        windows_path = wine.expand("USERPROFILE") + "\\Documents\\" + name
        run.key("ctrl+s")
        run.save_dialog()
        run.key("ctrl+a")
        run.type(windows_path)
        run.key("Return")
        assert run.answer("y") == "Replace existing file?"
        assert run.answer() == "Macro has been written to " + windows_path
        assert run.wait() == 0, run.output
        assert_same_bytes(golden("initial.bas"), open(path, "rb").read())
    finally:
        os.remove(path)


# ---- A device given as the macro ------------------------------------------------

# A console (the program has none to open), the null device, each by its
# name alone and in a folder with an extension, as Windows reads them.
@pytest.mark.parametrize("device", ["CON", "NUL", r"C:\nul.bas"])
def test_a_device_given_as_the_macro_is_no_regular_file(wine_program, device):
    program = wine_program
    folder = program.new_folder("tarnwick-device-")
    run = program.start(folder, args=[device])
    assert run.answer() == 'Cannot read the macro "%s": it is not a regular file' % device
    assert run.wait() == 1, run.output
    assert sorted(os.listdir(folder.path)) == ["LICENSE.txt", "README.txt", "tarnwick.exe"]


# ---- What Save As refuses before the question ----------------------------------

# The name chosen in the program's folder, and why it is refused.
NOT_TO_ASK_ABOUT = [
    ("nul_bas", "nul.bas", "it is a device, not a file"),
    ("con", "CON", "it is a device, not a file"),
    ("the_program_itself", "tarnwick.exe", "it is the program itself"),
    ("the_program_in_another_case", "TARNWICK.EXE", "it is the program itself"),
    ("the_work_file", "MySettings.dat", "it is the program's work file"),
]


@pytest.mark.parametrize("name, reason", [row[1:] for row in NOT_TO_ASK_ABOUT],
                         ids=[row[0] for row in NOT_TO_ASK_ABOUT])
def test_save_as_refuses_what_is_no_file_of_its_own_before_the_question(wine_program, name,
                                                                      reason):
    program = wine_program
    folder = program.new_folder("tarnwick-refused-")
    exe = folder.read("tarnwick.exe")
    run = program.start(folder)
    run.wait_for_window()
    chosen = os.path.join(folder.path, name)
    program.save_as(run, chosen)
    assert run.answer() == 'Cannot write the macro to "%s": %s' % (program.shown(chosen), reason)
    assert run.wait() == 1, run.output
    assert folder.read("tarnwick.exe") == exe
    assert sorted(os.listdir(folder.path)) == ["LICENSE.txt", "MySettings.dat", "README.txt",
                                               "tarnwick.exe"]
