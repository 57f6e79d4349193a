// Console reporter that keeps, for every repetition of the benchmarks named
// "<mode>/<level>/<case>/<WxH>/<angle>", the counters "ns:<impl>" and
// "limit:<copy>" (mean time of one call of each, all timed in turn), and
// prints at the end one row per case: ours against the impl of least median
// time (the peer) and against the fastest copy of the same bytes (the
// limit), each as the median and range of the per-repetition ratios, and the
// target ours / peer is held to. The console shows the aggregates only.
#ifndef ZV_BENCH_RATIO_REPORTER_H
#define ZV_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // tsvPath: where the rows also go, tab-separated (none when empty).
  explicit RatioReporter(std::string tsvPath, bool color)
      : benchmark::ConsoleReporter(color ? OO_Defaults : OO_Tabular),
        tsvPath_(std::move(tsvPath)) {}
  void ReportRuns(const std::vector<Run> &runs) override;
  void Finalize() override;

 private:
  std::string tsvPath_;
  std::vector<std::string> order_;  // row names
  // row -> impl -> per-repetition times: ours and the peers, the limits
  std::map<std::string, std::map<std::string, std::vector<double>>> t_, limits_;
};

#endif  // ZV_BENCH_RATIO_REPORTER_H
