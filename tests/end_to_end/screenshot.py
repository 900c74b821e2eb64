"""Takes a screenshot of the program's window: screenshot.py PROGRAM OUT.png [SCALE]."""

import sys

import harness


def main():
    program, out = sys.argv[1], sys.argv[2]
    env = {"QT_SCALE_FACTOR": sys.argv[3]} if len(sys.argv) > 3 else {}
    server = harness.XServer()
    folder = harness.ProgramFolder(program)
    run = harness.Run(server, folder, env=env)
    try:
        run.wait_for_window()
        server.screenshot(run.window, out)
        run.key("ctrl+x")
        run.answer_message()
        run.wait()
    finally:
        run.kill()
        folder.remove()
        server.stop()


if __name__ == "__main__":
    main()
