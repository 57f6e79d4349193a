// Console reporter that also keeps the median time of every benchmark named
// "<group>/<size>/<angle>/<impl>" and prints, at the end, one row per
// group, size and angle with the time of "ours" divided by that of each
// peer ("libyuv", "memcpy") and the speed-up over the reference ("ref").
#ifndef ZV_BENCH_RATIO_REPORTER_H
#define ZV_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override;
  void Finalize() override;

 private:
  std::vector<std::string> order_;                          // "<group>/<size>/<angle>"
  std::map<std::string, std::map<std::string, double>> t_;  // row -> impl -> time
};

#endif  // ZV_BENCH_RATIO_REPORTER_H
