"""The real program in a real X server: clicks, keys and the files it writes.

Each scenario runs on every program given (tests/conftest.py): the Linux
program, and the Windows program under Wine.
"""

import os

import pytest

import harness
from harness import assert_same_bytes, golden


def test_clicks_and_picks_then_write_macro(program):
    folder = program.new_folder()
    run = program.start(folder)
    run.wait_for_window()
    harness.click_and_pick(run)
    run.key("ctrl+w")
    assert run.answer() == program.written_to(folder.file("MySettings.bas"))
    assert run.wait() == 0, run.output
    assert_same_bytes(golden("clicked_and_picked.bas"), folder.read("MySettings.bas"))
    assert folder.read("MySettings.dat") == folder.read("MySettings.bas")


def test_exit_no_save_writes_nothing(program):
    folder = program.new_folder()
    run = program.start(folder)
    run.wait_for_window()
    run.key("ctrl+x")
    assert run.answer() == "Macro has not been written!"
    assert run.wait() == 0, run.output
    assert folder.read("MySettings.dat") == b""
    assert not os.path.exists(folder.file("MySettings.bas"))


def test_close_box_writes_nothing(program):
    folder = program.new_folder()
    run = program.start(folder)
    window = run.wait_for_window()
    program.server.close_window(window)
    assert run.wait() == 0, run.output
    assert not program.server.has_window("Tarnwick")
    assert folder.read("MySettings.dat") == b""
    assert not os.path.exists(folder.file("MySettings.bas"))


def test_save_as_a_typed_name_without_extension(program):
    folder = program.new_folder()
    run = program.start(folder)
    run.wait_for_window()
    target = folder.file("chosen")
    program.save_as(run, target)
    assert run.answer() == program.written_to(target)
    assert run.wait() == 0, run.output
    assert_same_bytes(golden("initial.bas"), folder.read("chosen"))
    assert "chosen.bas" not in os.listdir(folder.path)
    assert not os.path.exists(folder.file("MySettings.bas"))


def test_save_as_onto_an_existing_file_answered_no_then_yes(program):
    folder, run, target = program.replace_declined()
    assert folder.read("MySettings.dat") == b""

    run.focus(run.window)
    program.save_as(run, target)
    assert run.answer() == "Replace existing file?"  # Yes, the default
    assert run.answer() == program.written_to(target)
    assert run.wait() == 0, run.output
    assert_same_bytes(golden("initial.bas"), folder.read("old.bas"))


@pytest.mark.parametrize("scale", [1.5, 2])
def test_high_dpi_scales_the_whole_window(linux_program, cleanup, scale):
    """Qt's scale factor, as a high-dpi screen sets it: the whole window grows."""
    program = linux_program
    folder = program.new_folder()
    run = harness.Run(program.server, folder, env={"QT_SCALE_FACTOR": str(scale)})
    cleanup(run.kill)
    run.wait_for_window()
    width, height = run.size()
    assert abs(width - 375 * scale) <= 1
    assert height > 364 * scale
    shots = os.environ.get("TARNWICK_SCREENSHOTS")
    if shots:
        program.server.screenshot(run.window, os.path.join(shots, "window-%s.png" % scale))
    run.key("ctrl+x")
    run.answer_message()
    assert run.wait() == 0, run.output
