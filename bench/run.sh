#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in build-bench (preset bench), runs
# them all and prints the ratios against their limits:
#   1 and 4  macro_bench       the macro's writing and delivery; cost by size
#   2        startup_bench     the window's start in one process, warm and cold
#   3        whole_program.py  the program under Xvfb against the same controls
# Every tool's full output goes to build-bench/bench-logs/. Takes about two
# minutes; the figures are ratios, since absolute times on shared machines are noise.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
need_packages "${BUILD_PACKAGES[@]}" python3 xvfb xdotool x11-utils libx11-6 time valgrind

BUILD="$ROOT/build-bench"
LOGS="$BUILD/bench-logs"
cd "$ROOT"
cmake --preset bench >/dev/null
cmake --build --preset bench
mkdir -p "$LOGS"

# The part of a tool's output from the line matching $2 on.
from_line() { sed -n "/$2/,\$p" "$1"; }

echo "--- 1, 4: writing and delivery (about 1 minute)"
"$BUILD/bench/macro_bench" >"$LOGS/macro_bench.txt" 2>&1
for sink in count file; do
  for size in smallest every_box_checked; do
    valgrind --tool=callgrind --toggle-collect='WriteMacro*' --callgrind-out-file=/dev/null \
      "$BUILD/bench/macro_bench" --repeat-writer "$size" "$sink" 100 2>&1 |
      awk -v sink="$sink" '/ bytes / { name = $1; bytes = $3; lines = $5 }
        /Collected :/ { ir = $NF }
        END { print name, sink, bytes, lines, ir / 100 }'
  done
done >"$LOGS/writer_instructions.txt"

echo "--- 2: start-up in one process (about 1 minute)"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$(mktemp -d)" \
  "$BUILD/bench/startup_bench" >"$LOGS/startup_bench.txt" 2>&1
python3 "$ROOT/bench/cold_starts.py" "$BUILD/bench/startup_bench" >"$LOGS/cold_starts.txt"

echo "--- 3: whole program under Xvfb (about 1 minute)"
python3 "$ROOT/bench/whole_program.py" "$BUILD/app/tarnwick" "$BUILD/bench/same_controls_window" \
  "$BUILD/bench/bare_window" --rounds 12 >"$LOGS/whole_program.txt"

echo
echo "=== Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo
from_line "$LOGS/macro_bench.txt" '^Ratios of medians'
echo
echo "Writer's instructions per macro (callgrind), largest / smallest:"
awk '{ ir[$2, $1] = $5; bytes[$1] = $3; lines[$1] = $4 }
  END {
    printf "%-46s %6.3fx  (%d / %d)\n", "bytes written", bytes["every_box_checked"] / bytes["smallest"],
      bytes["every_box_checked"], bytes["smallest"]
    printf "%-46s %6.3fx  (%d / %d)\n", "lines written", lines["every_box_checked"] / lines["smallest"],
      lines["every_box_checked"], lines["smallest"]
    split("count file", sinks, " ")
    for (i = 1; i <= 2; ++i) {
      s = sinks[i]
      printf "%-46s %6.3fx  (%.0f / %.0f, %.2f / %.2f per byte)\n",
        "instructions, sink: " (s == "count" ? "counting only" : "work file"),
        ir[s, "every_box_checked"] / ir[s, "smallest"], ir[s, "every_box_checked"], ir[s, "smallest"],
        ir[s, "every_box_checked"] / bytes["every_box_checked"], ir[s, "smallest"] / bytes["smallest"]
    }
  }' "$LOGS/writer_instructions.txt"
echo
from_line "$LOGS/startup_bench.txt" '^Ratios of medians'
echo
cat "$LOGS/cold_starts.txt"
echo
from_line "$LOGS/whole_program.txt" '^Whole program'
