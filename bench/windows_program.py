#!/usr/bin/env python3
"""The Windows program under Wine against its two limits, built and packaged the same way.

The limits: a native window with the same controls and one tooltip window
(bench/same_controls_window_win32.cc), and a bare native window of the same
caption, menu and client size (bench/bare_window_win32.cc). All three run
in one Xvfb and one Wine prefix (its server kept running), by the same
driver, in turns. The program and every process of the prefix, the Wine
server among them, run on one CPU; Xvfb, xdotool and the driver on others.
For each run:

- mapped: from just before `wine` is executed until the X server reports the
  window "Morvessa" mapped (bench/whole_program.py's MapWatch: no polling);
- ready, what the user waits for: from the same start until the first key is
  answered, with every control drawn: at the map the driver focuses the
  window and presses Ctrl+W, and the run is ready when the "Tarnwick"
  message it answers with is mapped. Each program draws its whole window
  (UpdateWindow) and then sets up its tooltips as the first event before it
  reads a key. The real program writes its macro before the message (about
  a millisecond); the limits write nothing;
- peak memory: VmHWM of the program's process (under Wine, the Linux process
  that runs the .exe), read when that message is mapped, the end of the
  run's work.

Then the sizes of the zips of the real program and the bare window, packed
the same way. Prints every turn, the medians and the ratios.

With --requests, the same runs count the requests to the Wine server
instead: the prefix's server is started as `wineserver -f -p -d1`, which
logs every request, and the request lines of each run (from exec to the
program's exit, Wine's own processes that serve it too) are counted, then
those of the program's first thread alone, and the requests that read a
window's property (`get_window_property`). Prints the medians per program.

usage: windows_program.py TARNWICK_FOLDER SAME_CONTROLS_FOLDER BARE_FOLDER TARNWICK_ZIP BARE_ZIP
                          [--pairs N] [--cpu N] [--requests]
(each folder a packaged program: tarnwick.exe, same_controls_window.exe or bare_window.exe)
"""

import argparse
import collections
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "windows_program"))

import wine_harness as wh  # noqa: E402
from whole_program import MapWatch  # noqa: E402


class Program:
    """A copy of a deployed program folder, which it may write into."""

    def __init__(self, label, folder, exe):
        self.label = label
        self.base = tempfile.mkdtemp(prefix="tarnwick-bench-")
        self.folder = os.path.join(self.base, "Tarnwick")
        shutil.copytree(folder, self.folder)
        self.path = os.path.join(self.folder, exe)
        self.starts = []
        self.readies = []
        self.peaks = []

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for process %d" % pid)


def pin_prefix(prefix, cpu):
    """Puts every thread of every process of the Wine prefix `prefix` (its
    server and services) on `cpu`."""
    wanted = ("WINEPREFIX=" + prefix).encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if wanted not in f.read().split(b"\0"):
                    continue
            for thread in os.listdir("/proc/%s/task" % pid):
                os.sched_setaffinity(int(thread), {cpu})
        except (FileNotFoundError, PermissionError, ProcessLookupError):
            continue


def run_once(wine, program, cpu):
    """One full run: mapped and ready in milliseconds, the peak memory in KiB."""
    watch = MapWatch(wine.server)
    log = tempfile.TemporaryFile()
    try:
        # Every new process of the prefix on the one CPU; those already
        # running, once more, in case a run started one.
        pin_prefix(wine.prefix, cpu)
        started = time.monotonic()
        process = subprocess.Popen(["wine", program.path], env=wine.env(), cwd="/",
                                   stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT,
                                   preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
        try:
            window, mapped = watch.wait_for("Morvessa", process)
            wine.server.xdotool("windowfocus", "--sync", str(window))
            wine.server.xdotool("key", "ctrl+w")
            message, ready = watch.wait_for("Tarnwick", process)
            peak = peak_kib(process.pid)
            wine.server.xdotool("windowfocus", "--sync", str(message))
            wine.server.xdotool("key", "Return")
            if process.wait(timeout=wh.TIMEOUT) != 0:
                raise RuntimeError("%s ended with status %d" % (program.label,
                                                               process.returncode))
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    finally:
        watch.close()
        log.close()
    return (mapped - started) * 1000.0, (ready - started) * 1000.0, peak


# A request line of the server's log: the thread, the request and its
# arguments; its reply is a line "THREAD: NAME() = ...".
REQUEST = re.compile(r"^([0-9a-f]{4}): (\w+)\( ")


def count_requests(log_text):
    """The requests of one run's part of the server's log: all of them, those of
    the first thread that starts (the program's), those that read a window's
    property."""
    first = None
    every = mine = properties = 0
    for line in log_text.splitlines():
        match = REQUEST.match(line)
        if not match:
            continue
        thread, name = match.groups()
        if first is None and name == "init_first_thread":
            first = thread
        every += 1
        mine += thread == first
        properties += name == "get_window_property"
    return every, mine, properties


def ratio(a, b):
    """The median of the ratios of the runs of one turn."""
    return statistics.median(x / y for x, y in zip(a, b))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("tarnwick_folder")
    parser.add_argument("same_controls_folder")
    parser.add_argument("bare_folder")
    parser.add_argument("tarnwick_zip")
    parser.add_argument("bare_zip")
    parser.add_argument("--pairs", type=int, default=10, help="turns of the three programs")
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)),
                        help="the CPU of the programs and their Wine server")
    parser.add_argument("--requests", action="store_true",
                        help="count the requests to the Wine server instead of timing")
    args = parser.parse_args()
    if args.requests:
        return count_runs(args)

    server = wh.harness.XServer()
    wine = None
    real = Program("tarnwick", args.tarnwick_folder, "tarnwick.exe")
    same = Program("same controls", args.same_controls_folder, "same_controls_window.exe")
    bare = Program("bare window", args.bare_folder, "bare_window.exe")
    programs = (real, same, bare)
    try:
        wine = wh.Wine(server)
        # The driver and the X server elsewhere.
        others = os.sched_getaffinity(0) - {args.cpu}
        if others:
            os.sched_setaffinity(0, others)
            os.sched_setaffinity(server.process.pid, others)
        for program in programs:  # one unmeasured turn: caches warm up
            run_once(wine, program, args.cpu)
        for turn in range(1, args.pairs + 1):
            for program in programs:
                start, ready, peak = run_once(wine, program, args.cpu)
                program.starts.append(start)
                program.readies.append(ready)
                program.peaks.append(peak)
            print("turn %2d  mapped %6.1f / %6.1f / %6.1f ms   ready %6.1f / %6.1f / %6.1f ms"
                  "   VmHWM %6d / %6d / %6d KiB" %
                  (turn, real.starts[-1], same.starts[-1], bare.starts[-1], real.readies[-1],
                   same.readies[-1], bare.readies[-1], real.peaks[-1], same.peaks[-1],
                   bare.peaks[-1]), flush=True)
    finally:
        if wine is not None:
            wine.stop()
        server.stop()
        for program in programs:
            program.remove()

    print()
    print("Windows program / same controls / bare window under Wine, on CPU %d, %d turns, "
          "medians:" % (args.cpu, args.pairs))
    for name, values in (("ready (drawn, key answered)", lambda p: p.readies),
                         ("exec to window mapped", lambda p: p.starts)):
        print("%-28s %6.3fx same controls, %6.3fx bare  (%.1f ms / %.1f ms / %.1f ms)" %
              (name, ratio(values(real), values(same)), ratio(values(real), values(bare)),
               statistics.median(values(real)), statistics.median(values(same)),
               statistics.median(values(bare))))
    print("%-28s %6.3fx same controls, %6.3fx bare  (%.1f MiB / %.1f MiB / %.1f MiB)"
          "  goal <= 1.1x" %
          ("peak memory (VmHWM)", ratio(real.peaks, same.peaks), ratio(real.peaks, bare.peaks),
           statistics.median(real.peaks) / 1024, statistics.median(same.peaks) / 1024,
           statistics.median(bare.peaks) / 1024))
    real_zip, bare_zip = os.path.getsize(args.tarnwick_zip), os.path.getsize(args.bare_zip)
    print("%-28s %6.3fx  (%d bytes / %d bytes)  goal <= 1.1x" %
          ("zip size", real_zip / bare_zip, real_zip, bare_zip))
    return 0


def count_runs(args):
    """The --requests runs: each program args.pairs times, after one unmeasured
    run, under a server that logs every request."""
    server = wh.harness.XServer()
    wine = None
    logging = None
    log_folder = tempfile.mkdtemp(prefix="tarnwick-bench-requests-")
    log_path = os.path.join(log_folder, "wineserver.log")
    programs = (Program("tarnwick", args.tarnwick_folder, "tarnwick.exe"),
                Program("same controls", args.same_controls_folder, "same_controls_window.exe"),
                Program("bare window", args.bare_folder, "bare_window.exe"))
    counts = collections.defaultdict(list)
    try:
        wine = wh.Wine(server, persistent=False)
        with open(log_path, "w") as log:
            logging = subprocess.Popen(["wineserver", "-f", "-p", "-d1"], env=wine.env(),
                                       stdout=log, stderr=log)
        wine.run("cmd", "/c", "exit")  # the prefix's services started
        for program in programs:
            for turn in range(args.pairs + 1):
                time.sleep(0.5)  # what the services do after a run, logged before it starts
                start = os.path.getsize(log_path)
                run_once(wine, program, args.cpu)
                time.sleep(0.5)
                with open(log_path, "rb") as f:
                    f.seek(start)
                    text = f.read().decode("utf-8", errors="replace")
                if turn > 0:
                    counts[program.label].append(count_requests(text))
    finally:
        if wine is not None:
            wine.stop()
        if logging is not None:
            logging.wait(timeout=wh.TIMEOUT)
        server.stop()
        for program in programs:
            program.remove()
        shutil.rmtree(log_folder, ignore_errors=True)
    print("Requests to the Wine server per run, medians of %d runs: the whole run / the "
          "program's first thread / get_window_property" % args.pairs)
    for program in programs:
        runs = counts[program.label]
        print("%-14s %6d / %6d / %5d" % ((program.label,) + tuple(
            int(statistics.median(run[i] for run in runs)) for i in range(3))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
