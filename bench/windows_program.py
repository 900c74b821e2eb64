#!/usr/bin/env python3
"""The Windows program under Wine against a bare window built and packaged the same way.

Both run in one Xvfb and one Wine prefix (its server kept running), by the
same driver, alternating A B A B. For each run:

- start: from just before `wine` is executed until the X server reports the
  window "Morvessa" mapped (bench/whole_program.py's MapWatch: no polling);
- peak memory: VmHWM of the program's process (under Wine, the Linux process
  that runs the .exe), read when the "Tarnwick" message after Ctrl+W is
  mapped, the end of the run's work.

Then the sizes of the two zips, packed the same way. Prints every pair, the
medians and the three ratios.

usage: windows_program.py TARNWICK_FOLDER BARE_FOLDER TARNWICK_ZIP BARE_ZIP [--pairs N]
(each folder a packaged program: tarnwick.exe or bare_window.exe)
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "windows_program"))

import wine_harness as wh  # noqa: E402
from whole_program import MapWatch, measure_pairs, print_ratios  # noqa: E402


class Program:
    """A copy of a deployed program folder, which it may write into."""

    def __init__(self, label, folder, exe):
        self.label = label
        self.base = tempfile.mkdtemp(prefix="tarnwick-bench-")
        self.folder = os.path.join(self.base, "Tarnwick")
        shutil.copytree(folder, self.folder)
        self.path = os.path.join(self.folder, exe)
        self.starts = []
        self.peaks = []

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for process %d" % pid)


def run_once(wine, program):
    """One full run; the start in milliseconds and the peak memory in KiB."""
    watch = MapWatch(wine.server)
    try:
        started = time.monotonic()
        run = wh.Run(wine, program.path)
        try:
            window, mapped = watch.wait_for("Morvessa", run.process)
            wine.server.xdotool("windowfocus", "--sync", str(window))
            wine.server.xdotool("key", "ctrl+w")
            message, _ = watch.wait_for("Tarnwick", run.process)
            peak = peak_kib(run.process.pid)
            wine.server.xdotool("windowfocus", "--sync", str(message))
            wine.server.xdotool("key", "Return")
            if run.wait() != 0:
                raise RuntimeError("%s ended with status %d" % (program.label,
                                                               run.process.returncode))
        finally:
            run.kill()
    finally:
        watch.close()
    return (mapped - started) * 1000.0, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("tarnwick_folder")
    parser.add_argument("bare_folder")
    parser.add_argument("tarnwick_zip")
    parser.add_argument("bare_zip")
    parser.add_argument("--pairs", type=int, default=10)
    args = parser.parse_args()

    server = wh.harness.XServer()
    wine = None
    real = Program("tarnwick", args.tarnwick_folder, "tarnwick.exe")
    bare = Program("bare window", args.bare_folder, "bare_window.exe")
    try:
        wine = wh.Wine(server)
        measure_pairs(real, bare, args.pairs, lambda program: run_once(wine, program), "VmHWM")
    finally:
        if wine is not None:
            wine.stop()
        server.stop()
        real.remove()
        bare.remove()

    real_zip, bare_zip = os.path.getsize(args.tarnwick_zip), os.path.getsize(args.bare_zip)
    print_ratios("Windows program / bare window under Wine, %d pairs, medians:" % args.pairs,
                 real, bare, "peak memory (VmHWM)")
    print("%-28s %6.3fx  (%d bytes / %d bytes)  goal <= 1.1x" %
          ("zip size", real_zip / bare_zip, real_zip, bare_zip))
    return 0


if __name__ == "__main__":
    sys.exit(main())
