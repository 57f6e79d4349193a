#include "ratio_reporter.h"

#include <stdio.h>

void RatioReporter::ReportRuns(const std::vector<Run> &runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const auto &r : runs) {
    // Medians when repeated, else the single run.
    const bool aggregate = r.run_type == Run::RT_Aggregate;
    if (aggregate && r.aggregate_name != "median") continue;
    if (!aggregate && r.repetitions > 1) continue;
    const std::string &name = r.run_name.function_name;
    const size_t cut = name.rfind('/');
    if (cut == std::string::npos) continue;
    const std::string row = name.substr(0, cut), impl = name.substr(cut + 1);
    if (t_.find(row) == t_.end()) order_.push_back(row);
    t_[row][impl] = r.GetAdjustedRealTime();
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  auto ratio = [](const std::map<std::string, double> &m, const char *a, const char *b, char *out,
                  size_t n) {
    const auto x = m.find(a), y = m.find(b);
    if (x == m.end() || y == m.end() || y->second <= 0) {
      snprintf(out, n, "%s", "-");
    } else {
      snprintf(out, n, "%.2f", x->second / y->second);
    }
  };
  printf("\n| benchmark | size | angle | ours / libyuv | ours / memcpy | ref / ours |\n");
  printf("|---|---|---|---|---|---|\n");
  for (const auto &row : order_) {
    const auto &m = t_[row];
    const size_t a = row.find('/'), b = row.rfind('/');
    char lib[16], mem[16], ref[16];
    ratio(m, "ours", "libyuv", lib, sizeof lib);
    ratio(m, "ours", "memcpy", mem, sizeof mem);
    ratio(m, "ref", "ours", ref, sizeof ref);
    printf("| %s | %s | %s | %s | %s | %s |\n", row.substr(0, a).c_str(),
           row.substr(a + 1, b - a - 1).c_str(), row.substr(b + 1).c_str(), lib, mem, ref);
  }
  fflush(stdout);
}
