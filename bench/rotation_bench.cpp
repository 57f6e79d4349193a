// Every exported rotation function against libyuv's fastest route to the
// same bytes and against the physical limit (a copy of the same bytes), at
// every kernel level this processor runs. The cases and routes: routes.h.
// Before a route is timed (or counted) its bytes are compared with ours; a
// mismatch fails that benchmark and the program's exit status.
//
// Timing runs: timing.h; the ratio table at the end: ratio_reporter.h;
// count mode: count_mode.h.
// Own options (the rest go to Google Benchmark):
//   --modes=warm,cold,capped  --sizes=640x480,...  --ratios=FILE (ratio table as TSV)
//             (sizes: 176x144 to 3840x2160, and 7680x4320 for quarter turns;
//             capped runs at 1920x1080 only)
//   --levels=avx2,avx512  the levels of the warm and cold runs (our best
//             one unless given), so that two levels meet in one run
//   --count   count mode for qemu-insn-count: one warm call of every route,
//             bracketed by the plugin's markers, at 1920x1080 and 1281x721
//             (or --sizes) and at every level; prints the id -> case table.
//   --count-filter=LABEL  count mode for that route only (a label ending in
//             "/" takes all routes under it), for placing their hot blocks (see CountAll);
//   --count-calls=N      calls of each such route between the markers (1).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bench_levels.h"
#include "count_mode.h"
#include "frame_rotation/dispatch.h"
#include "machine.h"
#include "ratio_reporter.h"
#include "routes.h"
#include "timing.h"

namespace {

using bench::Case;
using bench::Mode;
using bench::Size;
using zv::rot::Level;

bool ParseSizes(const char *text, std::vector<Size> *out) {
  out->clear();
  while (*text != '\0') {
    char *end;
    const long w = strtol(text, &end, 10);
    if (*end != 'x') return false;
    const long h = strtol(end + 1, &end, 10);
    if (w < 1 || h < 1 || w > 16384 || h > 16384 || (*end != ',' && *end != '\0')) return false;
    out->push_back({static_cast<int>(w), static_cast<int>(h)});
    text = *end == ',' ? end + 1 : end;
  }
  return !out->empty();
}

bool StartsWith(const char *s, const char *prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

// "a,b": levels of `available`, in the order given.
bool ParseLevels(const std::string &names, const std::vector<Level> &available,
                 std::vector<Level> *out) {
  out->clear();
  size_t at = 0;
  while (at <= names.size()) {
    const size_t end = std::min(names.find(',', at), names.size());
    Level l;
    if (!zv::rot::ParseLevel(names.substr(at, end - at).c_str(), &l) ||
        std::find(available.begin(), available.end(), l) == available.end()) {
      return false;
    }
    out->push_back(l);
    at = end + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<Size> sizes;
  bool count = false, sizesGiven = false;
  int calls = 1;
  std::string modes = "warm,cold,capped", ratios, filter, levelNames;
  std::vector<char *> args{argv[0]};
  bool hasReps = false, hasMin = false, hasInterleave = false;
  for (int k = 1; k < argc; ++k) {
    const char *a = argv[k];
    if (strcmp(a, "--count") == 0) {
      count = true;
    } else if (StartsWith(a, "--sizes=")) {
      if (!ParseSizes(a + 8, &sizes)) {
        fprintf(stderr, "rotation_bench: bad --sizes (want WxH[,WxH...])\n");
        return 2;
      }
      sizesGiven = true;
    } else if (StartsWith(a, "--modes=")) {
      modes = a + 8;
    } else if (StartsWith(a, "--count-filter=")) {
      count = true;
      filter = a + 15;
    } else if (StartsWith(a, "--count-calls=")) {
      calls = atoi(a + 14);
    } else if (StartsWith(a, "--levels=")) {
      levelNames = a + 9;
    } else if (StartsWith(a, "--ratios=")) {
      ratios = a + 9;
    } else {
      hasReps |= StartsWith(a, "--benchmark_repetitions");
      hasMin |= StartsWith(a, "--benchmark_min_time");
      hasInterleave |= StartsWith(a, "--benchmark_enable_random_interleaving");
      args.push_back(argv[k]);
    }
  }
  if (count) {
    if (!sizesGiven) sizes = {{1920, 1080}, {1281, 721}};
    return bench::CountAll(sizes, filter, filter.empty() ? 1 : calls);
  }
  // The sizes video calls send, the camera sizes, an odd one; quarter turns
  // also at 7680x4320.
  std::vector<Size> quarterSizes;
  if (!sizesGiven) {
    sizes = {{176, 144},  {320, 240},  {352, 288},   {640, 360},  {640, 480},
             {1280, 720}, {1281, 721}, {1920, 1080}, {3840, 2160}};
    quarterSizes = {{7680, 4320}};
  }

  const std::vector<Level> levels = bench::Levels();
  std::vector<Level> timed{levels.back()};
  if (!levelNames.empty() && !ParseLevels(levelNames, levels, &timed)) {
    fprintf(stderr, "rotation_bench: bad --levels (want names of this processor's levels)\n");
    return 2;
  }
  const std::vector<Case> cases = bench::AllCases();
  auto wants = [&](const char *m) {
    return ("," + modes + ",").find("," + std::string(m) + ",") != std::string::npos;
  };
  for (const auto &group : {std::make_pair(sizes, false), std::make_pair(quarterSizes, true)}) {
    for (const Size &s : group.first) {
      for (const Case &c : cases) {
        if (group.second && c.angle != 90 && c.angle != 270) continue;
        for (const Level l : timed) {
          if (wants("warm")) bench::Register(Mode::kWarm, l, -1, s, c);
          if (wants("cold")) bench::Register(Mode::kCold, l, -1, s, c);
        }
        if (wants("capped") && s.w == 1920 && s.h == 1080) {
          for (const Level l : levels)
            bench::Register(Mode::kCapped, l, bench::LibyuvMask(l), s, c);
        }
      }
    }
  }
  // 5 repetitions of 0.1 s, the cases in random order, unless the command
  // line says otherwise.
  std::string reps = "--benchmark_repetitions=5", minTime = "--benchmark_min_time=0.1",
              interleave = "--benchmark_enable_random_interleaving=true";
  if (!hasReps) args.push_back(&reps[0]);
  if (!hasMin) args.push_back(&minTime[0]);
  if (!hasInterleave) args.push_back(&interleave[0]);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  // The machine heads the run and ends it, beside the ratio tables.
  const std::string machine =
      bench::DescribeMachine() + (bench::HugePages() ? "# machine: frame buffers in 2 MiB pages\n"
                                                     : "# machine: frame buffers in 4 KiB pages\n");
  fputs(machine.c_str(), stdout);
  RatioReporter reporter(ratios, isatty(STDOUT_FILENO) != 0);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  fputs(machine.c_str(), stdout);
  benchmark::Shutdown();
  if (bench::AnyMismatch()) {
    fprintf(stderr, "rotation_bench: some routes differ from ours (MISMATCH above)\n");
  }
  return bench::AnyMismatch() ? 1 : 0;
}
