"""What a combo box shows is what the macro gets: one table of scenarios,
run on every program given (tests/conftest.py), the Linux window in Xvfb and
the Windows window under Wine, with the same expected macro and the same
texts shown for both.

Each row types into combo boxes and ends the typing (Tab, Enter, a click
elsewhere, a command key in the box itself, the list dropped); then it
checks what each box shows and the macro's bytes: the initial macro with the
lines of the boxes' items, typed out here from the macro's listing. A row
ended by a key or a click reads the boxes before Ctrl+W writes the macro;
one ended by a command reads them while the command's message is shown.
Ctrl+X writes nothing.
"""

import collections
import os
import time

import pytest

from harness import TIMEOUT, assert_same_bytes, first_difference, golden

# A combo box: the label a screen reader names it by, its place in the
# keyboard order (its window's id under Windows is 100 more) and a point of
# its text part in twips.
Box = collections.namedtuple("Box", "label order point")
Box.control_id = property(lambda box: 100 + box.order)

HILIGHT = Box("Hilight Color", 55, (4080 + 400, 4740 + 144))
SNAP = Box("Snap Mode", 44, (1380 + 400, 5100 + 144))
FENCE = Box("Fence Mode", 42, (1380 + 400, 4740 + 144))
MEASURE = Box("Measure", 45, (4080 + 400, 5100 + 144))
KEYPOINT = Box("Snap Divisor", 53, (3900 + 1020 + 100, 120 + 3060 + 144))

# The lines of the initial macro that the items below change.
HILIGHT_BLUE = b' MbeSetAppVariable "DGNSET", "dgnSet.hiliteColor", 1&'
HILIGHT_RED = b' MbeSetAppVariable "DGNSET", "dgnSet.hiliteColor", 4&'
SNAP_KEYPOINT = b' MbeSetAppVariable "MGDSHOOK", "tcb->defaultSnapMode", 2&, 255&'
SNAP_MIDPOINT = b' MbeSetAppVariable "MGDSHOOK", "tcb->defaultSnapMode", 3&, 255&'
HILIGHT_BLACK = b' MbeSetAppVariable "DGNSET", "dgnSet.hiliteColor", 0&'
HILIGHT_MAGENTA = b' MbeSetAppVariable "DGNSET", "dgnSet.hiliteColor", 5&'
RED = {HILIGHT_BLUE: HILIGHT_RED}
START_TEXTS = {HILIGHT: "Blue", SNAP: "Keypoint", FENCE: "Inside", MEASURE: "Between Points"}


def typed(box, text):
    """Clicks into the box's text part and types `text` over what it holds."""
    return ("type", box, text)


def selected(box):
    """Clicks into the box's text part and selects what it holds."""
    return ("select", box)


def text(keys):
    """Typed where the keyboard is now."""
    return ("text", keys)


def key(name):
    return ("key", name)


def click(box):
    return ("click", box)


Row = collections.namedtuple("Row", "name steps command shows lines")


def row(name, steps, command, shows, lines=None):
    """`command` ends the row (None: Ctrl+W after the boxes were read);
    `shows`, each box's text; `lines`, the initial macro's lines replaced
    (None for Ctrl+X: nothing written)."""
    return Row(name, steps, command, shows, lines)


def ended_by(end):
    """Each kind of typed text in a box of its own, each box's typing ended
    by `end` (a key, or a click into the box of the snap divisor)."""
    steps = []
    for box, text in ((HILIGHT, "Red"), (SNAP, "mIDPOINT"), (FENCE, "Void C"),
                      (MEASURE, "Sideways")):
        steps += [typed(box, text), end]
    return steps


ENDS = [("Tab", key("Tab")), ("Enter", key("Return")), ("a click elsewhere", click(KEYPOINT))]

ROWS = [
    # Typed text ended by a key or a click: exact text, another case, a
    # prefix (of "Void Clip", and "Void" is an item too), naming no item.
    *[row("typed, then %s" % name, ended_by(end), None,
          {HILIGHT: "Red", SNAP: "Midpoint", FENCE: "Void C", MEASURE: "Sideways"},
          {HILIGHT_BLUE: HILIGHT_RED, SNAP_KEYPOINT: SNAP_MIDPOINT})
      for name, end in ENDS],
    row("red, Tab", [typed(HILIGHT, "red"), key("Tab")], None, {HILIGHT: "Red"}, RED),
    row("Re, Tab", [typed(HILIGHT, "Re"), key("Tab")], None, {HILIGHT: "Re"}, {}),
    # A command key in the box itself, while it holds the typed text.
    *[row("%s, %s in the box" % (text, command), [typed(HILIGHT, text)], command,
          {HILIGHT: shows}, lines)
      for command in ("ctrl+w", "ctrl+s")
      for text, shows, lines in (("Red", "Red", RED), ("rED", "Red", RED), ("Re", "Re", {}),
                                 ("Purple", "Purple", {}))],
    # Untouched: walked through and clicked into, nothing typed or picked.
    row("untouched", [click(HILIGHT), key("Tab"), click(SNAP), key("Return"), click(FENCE)],
        "ctrl+w", {HILIGHT: "Blue", SNAP: "Keypoint", FENCE: "Inside"}, {}),
    # The list dropped: closed again, or still dropped when the command key
    # comes, which closes it as Esc does and then runs the command.
    row("Red, F4, F4, Ctrl+W", [typed(HILIGHT, "Red"), key("F4"), key("F4")], "ctrl+w",
        {HILIGHT: "Red"}, RED),
    row("red, F4, Ctrl+W", [typed(HILIGHT, "red"), key("F4")], "ctrl+w", {HILIGHT: "Red"}, RED),
    row("Purple, F4, Ctrl+S", [typed(HILIGHT, "Purple"), key("F4")], "ctrl+s", {HILIGHT: "Purple"},
        {}),
    row("Red, F4, Ctrl+X", [typed(HILIGHT, "Red"), key("F4")], "ctrl+x", {HILIGHT: "Red"}),
    # Typed with the list dropped: into the text part, the list following the
    # text; Enter takes the item it highlights, Esc and F4 keep the text.
    row("F4, Red, Ctrl+W in the dropped list", [selected(HILIGHT), key("F4"), text("Red")],
        "ctrl+w", {HILIGHT: "Red"}, RED),
    row("F4, red, F4, Tab", [selected(HILIGHT), key("F4"), text("red"), key("F4"), key("Tab")],
        None, {HILIGHT: "Red"}, RED),
    row("F4, Purple, Esc, Tab",
        [selected(HILIGHT), key("F4"), text("Purple"), key("Escape"), key("Tab")], None,
        {HILIGHT: "Purple"}, {}),
    row("F4, Re, Enter", [selected(HILIGHT), key("F4"), text("Re"), key("Return")], None,
        {HILIGHT: "Red"}, RED),
    # Down and Up step from the item the box holds, from none to the first.
    row("Red, Down, Tab", [typed(HILIGHT, "Red"), key("Down"), key("Tab")], None,
        {HILIGHT: "Magenta"}, {HILIGHT_BLUE: HILIGHT_MAGENTA}),
    row("Down at start", [click(HILIGHT), key("Down")], "ctrl+w", {HILIGHT: "Black"},
        {HILIGHT_BLUE: HILIGHT_BLACK}),
    row("Up at start", [click(HILIGHT), key("Up")], "ctrl+w", {HILIGHT: "Black"},
        {HILIGHT_BLUE: HILIGHT_BLACK}),
    # Committed to the item it already held: shown in the item's own case.
    row("Red, Tab, rED, Tab", [typed(HILIGHT, "Red"), key("Tab"), typed(HILIGHT, "rED"),
                               key("Tab")], None, {HILIGHT: "Red"}, RED),
]


def initial_with(lines):
    """The initial macro with each line of `lines` replaced by its value."""
    macro = golden("initial.bas")
    for line, by in lines.items():
        assert macro.count(b"\r\n" + line + b"\r\n") == 1, line
        macro = macro.replace(b"\r\n" + line + b"\r\n", b"\r\n" + by + b"\r\n")
    return macro


def do(run, step):
    if step[0] in ("type", "select"):
        run.click_twips(*step[1].point)
        run.key("End", "shift+Home")
        if step[0] == "type":
            run.type(step[2])
    elif step[0] == "text":
        run.type(step[1])
    elif step[0] == "key":
        run.key(step[1])
    else:
        run.click_twips(*step[1].point)


def where(program, what):
    """A failure's words: the window that failed, and that the other window
    is held to the same row."""
    window, other = ("Linux", "Windows") if program.kind == "linux" else ("Windows", "Linux")
    return "%s window, %s (the %s window must give the same)" % (window, what, other)


@pytest.mark.parametrize("row", ROWS, ids=[r.name for r in ROWS])
def test_what_a_box_shows_is_what_the_macro_gets(program, row):
    folder = program.new_folder()
    run = program.start(folder)
    run.wait_for_window()
    for step in row.steps:
        do(run, step)
    expected_shows = {box.label: text for box, text in row.shows.items()}
    target = folder.file("MySettings.bas")
    if row.command is None:
        assert program.box_texts(run, row.shows) == expected_shows, where(program, "before Ctrl+W")
        run.key("ctrl+w")
    elif row.command == "ctrl+s":
        target = folder.file("chosen.bas")
        program.save_as(run, target)
    else:
        run.key(row.command)
    program.server.find_window("Tarnwick", run=run)
    if row.command is not None:
        assert program.box_texts(run, row.shows) == expected_shows, where(program, "at the message")
    message = run.answer()
    assert run.wait() == 0, run.output
    if row.lines is None:
        assert message == "Macro has not been written!"
        assert folder.read("MySettings.dat") == b""
        assert not os.path.exists(target)
        return
    assert message == program.written_to(target), where(program, "the message")
    macro = folder.read(os.path.basename(target))
    assert initial_with(row.lines) == macro, where(program, first_difference(
        initial_with(row.lines), macro))


def test_save_as_offers_the_name_chosen_last(program):
    """After No to "Replace existing file?", the dialog offers that name
    again: Enter and Yes replace it."""
    folder, run, target = program.replace_declined()
    run.focus(run.window)
    run.key("ctrl+s")
    run.focus(program.server.find_window("Save As", run=run))
    run.key("Return")
    assert run.answer() == "Replace existing file?"  # Yes, the default
    assert run.answer() == program.written_to(target)
    assert run.wait() == 0, run.output
    assert_same_bytes(golden("initial.bas"), folder.read("old.bas"))


def test_save_as_keeps_the_extension_of_the_macro_started_from(program):
    """Save As opens on the given macro's name, whose extension the dialog's
    file type ("Macro Files (*.bas)") leaves as it is."""
    folder = program.new_folder()
    given = folder.file("earlier.txt")
    with open(given, "wb") as f:
        f.write(golden("clicked_and_picked.bas"))
    run = program.start(folder, [program.shown(given)])
    run.wait_for_window()
    run.key("ctrl+s")
    run.focus(program.server.find_window("Save As", run=run))
    run.key("Return")
    assert run.answer() == "Replace existing file?"
    assert run.answer() == program.written_to(given)
    assert run.wait() == 0, run.output
    assert_same_bytes(golden("clicked_and_picked.bas"), folder.read("earlier.txt"))
    assert not os.path.exists(folder.file("earlier.bas"))


def window_picture(program, run, path):
    """The window's pixels as the X server shows them, without a time stamp,
    once it is drawn: a window just mapped may not be painted yet (black under
    a busy machine), so pictures are taken until two in a row agree and show
    more than one colour."""
    deadline = time.monotonic() + TIMEOUT
    earlier = None
    while True:
        program.server.screenshot(run.window, path)
        with open(path, "rb") as f:
            picture = f.read()
        drawn = len(set(picture[-len(picture) // 2:])) > 1
        if drawn and picture == earlier:
            return picture
        if time.monotonic() > deadline:
            raise AssertionError(where(program, "the window's picture did not settle"))
        earlier = picture
        time.sleep(0.2)


def first_byte_difference(expected, actual):
    """Where two pictures part, said in a line: pytest's own diff of two
    pictures of near a megabyte each takes minutes."""
    for index, (a, b) in enumerate(zip(expected, actual)):
        if a != b:
            return "they differ first at byte %d of %d" % (index, len(expected))
    return "sizes %d and %d" % (len(expected), len(actual))


def test_a_macro_named_like_a_toolkit_option_is_a_macro(program):
    """`-reverse` after "--" names the macro to start from, and nothing else:
    the window opens from it, and a click at the place of "Fill" clears Fill.
    On Linux, where a toolkit reads such options, the window also looks as
    it does started plain (Qt would mirror it); Wine's window is not drawn
    the same pixel for pixel from one run to the next."""
    folder = program.new_folder()
    expected_picture = None
    if program.kind == "linux":
        # The pointer away from where the windows open, which an earlier test's
        # click left over a control: drawn hovered in one picture and not yet
        # in the other, that control would tell the two apart.
        program.server.xdotool("mousemove", "0", "0")
        plain = program.start(folder)
        plain.wait_for_window()
        expected_picture = window_picture(program, plain, folder.file("plain.ppm"))
        plain.key("ctrl+x")
        assert plain.answer() == "Macro has not been written!"
        assert plain.wait() == 0, plain.output

    with open(folder.file("-reverse"), "wb") as f:
        f.write(golden("initial.bas"))
    run = program.start(folder, ["--", "-reverse"], cwd=os.path.dirname(folder.file("-reverse")))
    run.wait_for_window()
    if expected_picture is not None:
        picture = window_picture(program, run, folder.file("reverse.ppm"))
        same = picture == expected_picture
        assert same, where(program, "the window started from -reverse looks unlike the window "
                           "started plain: " + first_byte_difference(expected_picture, picture))
    run.click_twips(120 + 165 + 300, 120 + 2040 + 97)  # "Fill", in its frame
    run.key("ctrl+w")
    assert run.answer() == program.written_to(folder.file("MySettings.bas"))
    assert run.wait() == 0, run.output
    expected = golden("initial.bas").replace(b"\r\n ViewAttribsOnOff 11,1,1\r\n",
                                             b"\r\n ViewAttribsOnOff 11,1,0\r\n")
    assert_same_bytes(expected, folder.read("MySettings.bas"))
