#!/usr/bin/env python3
"""The window's first start in a fresh process, against the bare windows.

Runs `startup_bench --stages` for Form1, the bare window and the bare window
with the File menu, each in a process of its own on the offscreen platform,
in turns, and prints the median of every stage and the ratios of the totals.
The first window of a process pays for loading fonts and style, which the
warm runs of startup_bench leave out.

usage: cold_starts.py STARTUP_BENCH [--rounds N]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

WINDOWS = ("form1", "bare", "bare-menu")
STAGES = ("total", "construct", "load", "expose")


def start(bench, which, env):
    """The microseconds of each stage of one cold start of `which`."""
    output = subprocess.run([bench, "--stages", which], env=env, check=True, timeout=60,
                            capture_output=True, text=True).stdout.split()
    # "<which> cold total <us> construct <us> load <us> expose <us>"
    return {output[i]: float(output[i + 1]) for i in range(2, len(output) - 1, 2)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("bench")
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()

    env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
    env["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory(prefix="xdg-") as runtime_dir:
        env["XDG_RUNTIME_DIR"] = runtime_dir
        for which in WINDOWS:  # one unmeasured round: the system's caches warm up
            start(args.bench, which, env)
        runs = {which: [] for which in WINDOWS}
        for _ in range(args.rounds):
            for which in WINDOWS:
                runs[which].append(start(args.bench, which, env))

    medians = {w: {s: statistics.median(r[s] for r in runs[w]) for s in STAGES} for w in WINDOWS}
    print("Cold start on the offscreen platform, medians of %d rounds, us:" % args.rounds)
    for which in WINDOWS:
        print("  %-10s " % which + "  ".join("%s %6.0f" % (s, medians[which][s]) for s in STAGES))
    print()
    print("Ratios of medians, real time, cold:")
    for bare, goal in (("bare", "  goal <= 1.3x"), ("bare-menu", "")):
        print("%-40s %6.3fx  (%.0f us / %.0f us)%s" %
              ("Form1 / " + bare, medians["form1"]["total"] / medians[bare]["total"],
               medians["form1"]["total"], medians[bare]["total"], goal))
    return 0


if __name__ == "__main__":
    sys.exit(main())
