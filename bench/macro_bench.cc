// The macro's way to disk, measured against the least it can cost.
//
// WriteMacroAndDeliver: WriteMacro line by line into the work file, then
// DeliverMacro to a destination in a temporary folder (the work file read
// back and compared, the macro from memory into a new file in that folder,
// fsync, its permissions, rename). OneWriteAndDeliver, the limit: the same bytes, composed
// before the clock starts, go into the same work file with one fwrite and
// then through the same DeliverMacro. The two differ in the writing alone.
//
// Deliver is the delivery alone: the macro written into the work file and
// flushed before the clock starts, then DeliverMacro onto the destination
// that an earlier run left. Its limit, RawWriteAndRename, is what any program
// that replaces a file safely must do: the same bytes in one write() into a
// new file beside the destination, fsync(), close() and rename() over it.
//
// WriteMacro and OneWrite are the same pair without the delivery: the work
// file is flushed, so the bytes reach the system. ComposeMacro runs the
// writer into a sink that only counts, which leaves the cost of building the
// lines; ReadMacro reads the same bytes back into the choices. All run for
// the smallest macro (every mode combo box out of its list, no add-in, no
// view lines) and the largest (every box checked, the longest list items),
// so the time per byte of each can be compared.
//
// Timing is manual: only the writing and the delivery are on the clock, not
// opening the work file (the window's load does that) nor closing what is
// left. Repetitions run interleaved in random order so that drifts of a
// shared machine fall on both sides of each ratio; the ratios of medians
// come last.
//
// For counting instructions, which unlike time does not vary from run to run,
//   macro_bench --repeat-writer smallest|every_box_checked count|file N
// under valgrind --tool=callgrind --toggle-collect='WriteMacro*'
// runs only WriteMacro, N times, into the counting sink or the work file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/median_reporter.h"
#include "macro_writer/read_macro.h"
#include "macro_writer/write_macro.h"
#include "output_files/delivery.h"
#include "output_files/work_file.h"
#include "tests/support/choice_sets.h"
#include "tests/support/macro_bytes.h"

namespace {

using Clock = std::chrono::steady_clock;

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

std::string WorkPath() {
  return Folder().File("MySettings.dat");
}
std::string DestinationPath() {
  return Folder().File("MySettings.bas");
}

struct Case {
  const char* name;
  MacroSettings settings;
};

const Case kInitial{"initial", choice_sets::Initial()};
const Case kEveryBox{"every_box_checked", choice_sets::EveryBoxCheckedLastItems()};
const Case kSmallest{"smallest", choice_sets::ModesOutOfRange()};

/// Keeps nothing; counts the bytes so that the writer's work cannot be left out.
class CountingSink : public MacroLineSink {
 public:
  void WriteLine(std::string_view first, std::string_view second) override {
    bytes += first.size() + second.size() + 2;
  }
  std::size_t bytes = 0;
};

/// The macro's bytes: the baseline's input, made before any timing.
MacroBytesSink Macro(const MacroSettings& settings) {
  MacroBytesSink sink;
  WriteMacro(settings, sink);
  return sink;
}

void SetCaseCounters(benchmark::State& state, const Case& c) {
  const MacroBytesSink macro = Macro(c.settings);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(macro.bytes.size()));
  state.counters["bytes"] = static_cast<double>(macro.bytes.size());
  state.counters["lines"] = static_cast<double>(macro.lines);
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The whole macro as one line of the work file, so that it counts and checks
// the bytes as it does for the writer's lines.
void OneWrite(benchmark::State& state, const std::string& bytes, WorkFile& work) {
  try {
    work.WriteLine(std::string_view(bytes).substr(0, bytes.size() - 2));
  } catch (const std::exception& failure) {
    state.SkipWithError(failure.what());
  }
}

void WriteMacroAndDeliver(benchmark::State& state, const Case& c) {
  for (auto _ : state) {
    WorkFile work(WorkPath());
    const Clock::time_point start = Clock::now();
    WriteMacro(c.settings, work);
    DeliverMacro(work, DestinationPath());
    state.SetIterationTime(Seconds(start));
  }
  SetCaseCounters(state, c);
}

void OneWriteAndDeliver(benchmark::State& state, const Case& c) {
  const std::string bytes = Macro(c.settings).bytes;
  for (auto _ : state) {
    WorkFile work(WorkPath());
    const Clock::time_point start = Clock::now();
    OneWrite(state, bytes, work);
    DeliverMacro(work, DestinationPath());
    state.SetIterationTime(Seconds(start));
  }
  SetCaseCounters(state, c);
}

void Deliver(benchmark::State& state, const Case& c) {
  for (auto _ : state) {
    WorkFile work(WorkPath());
    WriteMacro(c.settings, work);
    work.Flush();
    const Clock::time_point start = Clock::now();
    DeliverMacro(work, DestinationPath());
    state.SetIterationTime(Seconds(start));
  }
  SetCaseCounters(state, c);
}

void RawWriteAndRename(benchmark::State& state, const Case& c) {
  const std::string bytes = Macro(c.settings).bytes;
  const std::string temporary = Folder().File("MySettings.bas.new");
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool done = fd >= 0 &&
                      write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                      fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (!done || rename(temporary.c_str(), DestinationPath().c_str()) != 0) {
      state.SkipWithError("the raw write and rename failed");
    }
    state.SetIterationTime(Seconds(start));
  }
  SetCaseCounters(state, c);
}

void WriteMacroFlushed(benchmark::State& state, const Case& c) {
  for (auto _ : state) {
    WorkFile work(WorkPath());
    const Clock::time_point start = Clock::now();
    WriteMacro(c.settings, work);
    work.Flush();
    state.SetIterationTime(Seconds(start));
  }
  SetCaseCounters(state, c);
}

void OneWriteFlushed(benchmark::State& state, const Case& c) {
  const std::string bytes = Macro(c.settings).bytes;
  for (auto _ : state) {
    WorkFile work(WorkPath());
    const Clock::time_point start = Clock::now();
    OneWrite(state, bytes, work);
    work.Flush();
    state.SetIterationTime(Seconds(start));
  }
  SetCaseCounters(state, c);
}

void ComposeMacro(benchmark::State& state, const Case& c) {
  for (auto _ : state) {
    CountingSink sink;
    const Clock::time_point start = Clock::now();
    WriteMacro(c.settings, sink);
    benchmark::DoNotOptimize(sink.bytes);
    state.SetIterationTime(Seconds(start));
  }
  SetCaseCounters(state, c);
}

// An earlier macro read back into its choices, for comparison with composing
// it: the reader walks the same line slots the other way.
void ReadMacroBack(benchmark::State& state, const Case& c) {
  const std::string bytes = Macro(c.settings).bytes;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    MacroReading reading = ReadMacro(bytes);
    benchmark::DoNotOptimize(reading);
    state.SetIterationTime(Seconds(start));
    if (!reading.ok()) state.SkipWithError("the written macro does not read back");
  }
  SetCaseCounters(state, c);
}

std::string Name(const char* what, const Case& c) {
  return std::string(what) + "/" + c.name;
}

/// `seconds` is the least time on the clock per repetition. Opening the work
/// file, which is off the clock, takes several times as long as writing it,
/// so the short runs get many repetitions of little time.
void Register(const char* what, void (*body)(benchmark::State&, const Case&), const Case& c,
              double seconds, int repetitions) {
  benchmark::RegisterBenchmark(Name(what, c).c_str(), body, c)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(seconds)
      ->Repetitions(repetitions)
      ->ReportAggregatesOnly(true);
}

void RegisterAll() {
  for (const Case* c : {&kInitial, &kEveryBox}) {
    Register("WriteMacroAndDeliver", WriteMacroAndDeliver, *c, 0.1, 15);
    Register("OneWriteAndDeliver", OneWriteAndDeliver, *c, 0.1, 15);
    Register("Deliver", Deliver, *c, 0.1, 15);
    Register("RawWriteAndRename", RawWriteAndRename, *c, 0.1, 15);
  }
  for (const Case* c : {&kSmallest, &kInitial, &kEveryBox}) {
    Register("WriteMacro", WriteMacroFlushed, *c, 0.01, 25);
    Register("OneWrite", OneWriteFlushed, *c, 0.01, 25);
    Register("ComposeMacro", ComposeMacro, *c, 0.1, 25);
    Register("ReadMacro", ReadMacroBack, *c, 0.1, 25);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Both ways must deliver the very same bytes, or the comparison means nothing.
bool BothWaysDeliverTheSameBytes() {
  for (const Case* c : {&kSmallest, &kInitial, &kEveryBox}) {
    const std::string expected = Macro(c->settings).bytes;
    {
      WorkFile work(WorkPath());
      WriteMacro(c->settings, work);
      DeliverMacro(work, DestinationPath());
    }
    const std::string byWriter = ReadFile(DestinationPath());
    {
      WorkFile work(WorkPath());
      work.WriteLine(std::string_view(expected).substr(0, expected.size() - 2));
      DeliverMacro(work, DestinationPath());
    }
    const std::string byOneWrite = ReadFile(DestinationPath());
    if (byWriter != expected || byOneWrite != expected) {
      std::fprintf(stderr, "%s: the two ways deliver different bytes\n", c->name);
      return false;
    }
  }
  return true;
}

/// The ratios of the writer's benchmarks.
class MacroReporter : public MedianReporter {
 public:
  using MedianReporter::MedianReporter;

  /// The ratios of medians of every pair that ran.
  void PrintRatios() const {
    std::printf("\nRatios of medians, real time (line by line / one write):\n");
    for (const Case* c : {&kInitial, &kEveryBox}) {
      PrintRatio(std::string("write + delivery, ") + c->name, Name("WriteMacroAndDeliver", *c),
                 Name("OneWriteAndDeliver", *c), "  goal <= 1.5x");
    }
    std::printf("\nThe delivery against one write + fsync + rename of the same bytes:\n");
    for (const Case* c : {&kInitial, &kEveryBox}) {
      PrintRatio(std::string("delivery, ") + c->name, Name("Deliver", *c),
                 Name("RawWriteAndRename", *c), "  goal <= 1.05x");
    }
    for (const Case* c : {&kSmallest, &kInitial, &kEveryBox}) {
      PrintRatio(std::string("write into the work file, ") + c->name, Name("WriteMacro", *c),
                 Name("OneWrite", *c), "");
    }
    std::printf("\nReading back against composing:\n");
    for (const Case* c : {&kSmallest, &kInitial, &kEveryBox}) {
      PrintRatio(std::string("read / compose, ") + c->name, Name("ReadMacro", *c),
                 Name("ComposeMacro", *c), "");
    }

    std::printf("\nGrowth, largest macro / smallest:\n");
    const auto small = bytes_.find(Name("ComposeMacro", kSmallest));
    const auto large = bytes_.find(Name("ComposeMacro", kEveryBox));
    if (small == bytes_.end() || large == bytes_.end()) return;
    std::printf("%-46s %6.3fx  (%.0f / %.0f)\n", "bytes written", large->second / small->second,
                large->second, small->second);
    for (const char* what : {"ComposeMacro", "WriteMacro", "OneWrite"}) {
      const auto tSmall = medians_.find(Name(what, kSmallest));
      const auto tLarge = medians_.find(Name(what, kEveryBox));
      if (tSmall == medians_.end() || tLarge == medians_.end()) continue;
      std::printf("%-46s %6.3fx  (%.2f / %.2f ns per byte)\n",
                  (std::string(what) + " time").c_str(), tLarge->second / tSmall->second,
                  tLarge->second * 1000 / large->second, tSmall->second * 1000 / small->second);
    }
  }

 private:
  void PrintRatio(const std::string& label, const std::string& a, const std::string& b,
                  const char* goal) const {
    const auto ta = medians_.find(a);
    const auto tb = medians_.find(b);
    if (ta == medians_.end() || tb == medians_.end()) return;
    std::printf("%-46s %6.3fx  (%.1f us / %.1f us)%s\n", label.c_str(), ta->second / tb->second,
                ta->second, tb->second, goal);
  }
};

/// The writer alone, `times` times, for `caseName` into `sinkName`; prints
/// the bytes and lines of one macro.
int RepeatWriter(const std::string& caseName, const std::string& sinkName, int times) {
  const Case* chosen = nullptr;
  for (const Case* c : {&kSmallest, &kInitial, &kEveryBox}) {
    if (caseName == c->name) chosen = c;
  }
  if (chosen == nullptr || (sinkName != "count" && sinkName != "file") || times < 1) {
    std::fprintf(stderr,
                 "--repeat-writer takes smallest|initial|every_box_checked, count|file and N\n");
    return 2;
  }
  for (int i = 0; i < times; ++i) {
    if (sinkName == "count") {
      CountingSink sink;
      WriteMacro(chosen->settings, sink);
      benchmark::DoNotOptimize(sink.bytes);
    } else {
      WorkFile work(WorkPath());
      WriteMacro(chosen->settings, work);
      work.Flush();
    }
  }
  const MacroBytesSink macro = Macro(chosen->settings);
  std::printf("%s bytes %zu lines %zu\n", chosen->name, macro.bytes.size(), macro.lines);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--repeat-writer") {
    return RepeatWriter(argv[2], argv[3], std::atoi(argv[4]));
  }
  // Interleaving is the default here; a later flag on the command line wins.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  if (!BothWaysDeliverTheSameBytes()) return 1;

  RegisterAll();
  MacroReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                               : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();  // a filter that leaves out half of a pair leaves out its ratio
  benchmark::Shutdown();
  return 0;
}
