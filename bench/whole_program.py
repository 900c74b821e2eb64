#!/usr/bin/env python3
"""The whole program in a process of its own, against its limit: a Qt
program with the same controls (bench/same_controls_window_qt.cc), and
beside it a bare Qt window program. The three run in one Xvfb, by the same
driver, one after the other, each round in another order. For each run:

- start: from just before exec until the X server reports the window
  "Morvessa" mapped. The driver watches the root window's substructure
  events over its own X connection and blocks until they come, so it adds no
  polling and no process of its own to either side.
- key answered: from just before exec until the message that answers
  Ctrl+W, "Tarnwick", is mapped; the key is sent as soon as the window is.
- peak memory: the "Maximum resident set size" that /usr/bin/time -v reports
  for a full run: start, Ctrl+W, Enter on the "Tarnwick" message, end.

Xvfb has no window manager: a window gets the focus through `xdotool
windowfocus`, and the keys are then sent without --window, as real key
presses. Prints every round, then the medians and the median of the ratios
of the rounds.

usage: whole_program.py TARNWICK SAME_CONTROLS BARE_WINDOW [--rounds N]
"""

import argparse
import ctypes
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The X server and Xlib of the end-to-end tests, so that both start it the same way.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "end_to_end"))
from harness import (MAP_NOTIFY, SUBSTRUCTURE_NOTIFY_MASK, TIMEOUT, XEvent,  # noqa: E402
                     XServer, load_xlib)


class MapWatch:
    """Reports top-level windows as the X server maps them."""

    def __init__(self, server):
        self.x11 = load_xlib()
        self.display = self.x11.XOpenDisplay(server.display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + server.display)
        root = self.x11.XDefaultRootWindow(self.display)
        self.x11.XSelectInput(self.display, root, SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XFlush(self.display)
        self.fd = self.x11.XConnectionNumber(self.display)

    def name(self, window):
        name = ctypes.c_char_p()
        if not self.x11.XFetchName(self.display, window, ctypes.byref(name)) or not name.value:
            return ""
        text = name.value.decode(errors="replace")
        self.x11.XFree(name)
        return text

    def wait_for(self, title, process):
        """Blocks until a window named `title` is mapped; its id and the time then."""
        deadline = time.monotonic() + TIMEOUT
        event = XEvent()
        while True:
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                if event.type == MAP_NOTIFY:
                    mapped_at = time.monotonic()
                    if self.name(event.xmap.window) == title:
                        return event.xmap.window, mapped_at
            remaining = deadline - time.monotonic()
            if remaining <= 0 or process.poll() is not None:
                raise RuntimeError("no window %r appeared" % title)
            select.select([self.fd], [], [], min(remaining, 0.5))

    def close(self):
        self.x11.XCloseDisplay(self.display)


class Program:
    """A copy of a program in a folder of its own, which it may write into."""

    def __init__(self, label, path):
        self.label = label
        self.folder = tempfile.mkdtemp(prefix="tarnwick-bench-")
        self.path = os.path.join(self.folder, os.path.basename(path))
        shutil.copy2(path, self.path)
        self.starts = []
        self.answers = []
        self.peaks = []

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def run_once(server, program):
    """One full run: the start and the key's answer in milliseconds, the peak
    resident set in KiB."""
    watch = MapWatch(server)
    report = os.path.join(program.folder, "time.txt")
    try:
        started = time.monotonic()
        process = subprocess.Popen(["/usr/bin/time", "-v", "-o", report, program.path],
                                   env=server.env(), cwd="/", stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            window, mapped = watch.wait_for("Morvessa", process)
            server.xdotool("windowfocus", "--sync", str(window))
            server.xdotool("key", "ctrl+w")
            message, answered = watch.wait_for("Tarnwick", process)
            server.xdotool("windowfocus", "--sync", str(message))
            server.xdotool("key", "Return")
            if process.wait(timeout=TIMEOUT) != 0:
                raise RuntimeError("%s ended with status %d" % (program.label,
                                                               process.returncode))
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    finally:
        watch.close()
    with open(report) as f:
        for line in f:
            if "Maximum resident set size" in line:
                return ((mapped - started) * 1000.0, (answered - started) * 1000.0,
                        int(line.rsplit(":", 1)[1]))
    raise RuntimeError("no peak memory in " + report)


def measure(programs, rounds, run_once):
    """One unmeasured round (caches warm up), then `rounds` rounds of every
    program, each round in another order, each run by `run_once(program)`."""
    for program in programs:
        run_once(program)
    for turn in range(rounds):
        shift = turn % len(programs)
        for program in programs[shift:] + programs[:shift]:
            start, answered, peak = run_once(program)
            program.starts.append(start)
            program.answers.append(answered)
            program.peaks.append(peak)
        print("round %2d  " % (turn + 1) + "   ".join(
            "%s %6.1f ms, key %6.1f ms, %6d KiB" % (p.label, p.starts[-1], p.answers[-1],
                                                  p.peaks[-1]) for p in programs), flush=True)


def print_ratios(title, real, limit, goal):
    """The medians of the ratios of each round, real against `limit`."""
    def ratio(a, b):
        return statistics.median(x / y for x, y in zip(a, b))
    print()
    print(title)
    for label, a, b, unit, scale in (
            ("exec to window mapped", real.starts, limit.starts, "ms", 1),
            ("exec to Ctrl+W answered", real.answers, limit.answers, "ms", 1),
            ("peak resident memory", real.peaks, limit.peaks, "MiB", 1024)):
        print("%-28s %6.3fx  (%.1f %s / %.1f %s)%s" %
              (label, ratio(a, b), statistics.median(a) / scale, unit,
               statistics.median(b) / scale, unit, goal))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("tarnwick")
    parser.add_argument("same_controls")
    parser.add_argument("bare_window")
    parser.add_argument("--rounds", type=int, default=12)
    args = parser.parse_args()
    server = XServer()
    real = Program("tarnwick", args.tarnwick)
    same = Program("same controls", args.same_controls)
    bare = Program("bare window", args.bare_window)
    try:
        measure([real, same, bare], args.rounds, lambda program: run_once(server, program))
    finally:
        server.stop()
        for program in (real, same, bare):
            program.remove()
    print_ratios("Whole program / the same controls, %d rounds, medians:" % args.rounds, real,
                 same, "  goal <= 1.05x")
    print_ratios("Whole program / bare window:", real, bare, "")
    return 0


if __name__ == "__main__":
    sys.exit(main())
