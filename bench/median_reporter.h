// The benchmarks' console output, keeping what the ratios are made of.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

/// Shows every run as the console does and keeps the median real time of
/// each, and its "bytes" counter where it has one, for the ratios printed
/// after all have run.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string& name = run.run_name.function_name;
      medians_[name] = run.GetAdjustedRealTime();
      if (const auto bytes = run.counters.find("bytes"); bytes != run.counters.end()) {
        bytes_[name] = bytes->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 protected:
  std::map<std::string, double> medians_;  // microseconds
  std::map<std::string, double> bytes_;
};
