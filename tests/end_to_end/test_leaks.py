"""A whole run of the sanitizer build under LeakSanitizer: start, Write Macro,
answer the message, end. At its end nothing of ours may be left allocated;
what the system's libraries keep is named in tests/lsan.supp."""

import os

import harness

PROGRAM = os.environ["TARNWICK_PROGRAM"]
SUPPRESSIONS = os.environ["TARNWICK_LSAN_SUPPRESSIONS"]

# A finding ends the run with this status, which the program never uses.
FINDING_STATUS = 23


def test_a_whole_run_leaves_nothing_of_ours_allocated(server, cleanup):
    folder = harness.ProgramFolder(PROGRAM)
    cleanup(folder.remove)
    run = harness.Run(server, folder, env={
        "ASAN_OPTIONS": "detect_leaks=1:fast_unwind_on_malloc=0:exitcode=%d" % FINDING_STATUS,
        "LSAN_OPTIONS": "suppressions=%s:print_suppressions=1" % SUPPRESSIONS,
    })
    cleanup(run.kill)
    run.wait_for_window()
    run.key("ctrl+w")
    run.answer_message()
    status = run.wait()
    assert "LeakSanitizer" not in run.output
    assert status == 0, run.output
    assert os.path.exists(folder.file("MySettings.bas"))
