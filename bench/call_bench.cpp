// Small calls timed in batches: rotation_bench times every call on its own,
// and a clock read costs more than a 16x16 plane's kernel, so calls of a
// few nanoseconds are timed here as runs of back-to-back calls on the same
// (warm) buffers. Every case of routes.h at the sizes given, ours against
// its libyuv routes and copies; each round calls every route's batch in
// turn, the order rotating from round to round.
//
//   call_bench [--sizes=16x16,32x32,...] [--cases=uv_nv12/0,...] [--reps=N] [--ms=T]
//              [--pad=B]
//
// A small call's time depends on where its buffers fall against each
// other (a load of the source waits on an earlier store to the destination
// whose address matches it in its low 12 bits), and so on what the process
// allocated before them: --pad=B allocates B bytes before each size's
// buffers, so that a sweep of B shows the spread over placements.
//
// Prints, per case, each route's time a call (median over repetitions)
// and ours / fastest peer and ours / fastest copy, median [min, max] over
// the repetitions' ratios.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "machine.h"
#include "routes.h"

namespace {

using bench::Buffers;
using bench::Case;
using bench::Fn;

bool Wanted(const std::string &list, const std::string &name) {
  return list.empty() || ("," + list + ",").find("," + name + ",") != std::string::npos;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<bench::Size> sizes = {{16, 16}, {32, 32}, {64, 64}, {176, 144}};
  std::string cases;
  int reps = 7;
  double ms = 30;
  size_t pad = 0;
  for (int k = 1; k < argc; ++k) {
    const char *a = argv[k];
    if (strncmp(a, "--sizes=", 8) == 0) {
      sizes.clear();
      for (const char *p = a + 8; *p != '\0';) {
        char *end;
        const int w = static_cast<int>(strtol(p, &end, 10));
        const int h = static_cast<int>(strtol(end + 1, &end, 10));
        sizes.push_back({w, h});
        p = *end == ',' ? end + 1 : end;
      }
    } else if (strncmp(a, "--cases=", 8) == 0) {
      cases = a + 8;
    } else if (strncmp(a, "--reps=", 7) == 0) {
      reps = atoi(a + 7);
    } else if (strncmp(a, "--ms=", 5) == 0) {
      ms = atof(a + 5);
    } else if (strncmp(a, "--pad=", 6) == 0) {
      pad = static_cast<size_t>(atol(a + 6));
    } else {
      fprintf(stderr, "call_bench: unknown option %s\n", a);
      return 2;
    }
  }
  fputs(bench::DescribeMachine().c_str(), stdout);
  printf("# call_bench: warm, %d reps of %.0f ms, batches of calls interleaved, pad %zu\n", reps,
         ms, pad);
  printf(
      "| case | size | angle | ours ns | peer | peer ns | ours / peer | range | limit | "
      "ours / limit | range |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
  bool mismatch = false;
  std::vector<std::vector<uint8_t>> pads;
  for (const bench::Size &s : sizes) {
    if (pad > 0) pads.emplace_back(pad, 0);
    Buffers b(s.w, s.h, 12345);
    for (const Case &c : bench::AllCases()) {
      const std::string name = c.group + "/" + std::to_string(c.angle);
      if (!Wanted(cases, name)) continue;
      struct Impl {
        std::string name;
        Fn fn;
        int kind;  // 0 ours, 1 peer, 2 limit
      };
      std::vector<Impl> impls{{"ours", c.ours, 0}};
      for (const auto &r : c.peers) {
        const std::string why = bench::Check(c, r.fn, b);
        if (!why.empty()) {
          fprintf(stderr, "call_bench: %s %s: %s\n", name.c_str(), r.name.c_str(), why.c_str());
          mismatch = true;
        }
        impls.push_back({r.name, r.fn, 1});
      }
      for (const auto &r : c.limits) impls.push_back({r.name, r.fn, 2});
      const size_t n = impls.size();
      // A batch long enough for the clock's cost to vanish: about 20 us.
      const auto t0 = std::chrono::steady_clock::now();
      for (int k = 0; k < 100; ++k) c.ours(b);
      const double one =
          std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
          100;
      const int batch = std::max(16, static_cast<int>(20000 / std::max(one, 1.0)));
      std::vector<std::vector<double>> per(n);
      std::vector<double> vsPeer, vsLimit;
      for (int rep = 0; rep < reps; ++rep) {
        std::vector<double> total(n, 0);
        size_t rounds = 0;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count() < ms) {
          for (size_t j = 0; j < n; ++j) {
            const size_t i = (rounds + j) % n;
            const auto a = std::chrono::steady_clock::now();
            for (int k = 0; k < batch; ++k) {
              impls[i].fn(b);
              asm volatile("" ::: "memory");
            }
            total[i] +=
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - a)
                    .count();
          }
          ++rounds;
        }
        double peer = 1e300, limit = 1e300;
        for (size_t i = 0; i < n; ++i) {
          const double t = total[i] / (static_cast<double>(rounds) * batch);
          per[i].push_back(t);
          if (impls[i].kind == 1) peer = std::min(peer, t);
          if (impls[i].kind == 2) limit = std::min(limit, t);
        }
        vsPeer.push_back(per[0].back() / peer);
        vsLimit.push_back(per[0].back() / limit);
      }
      size_t bestPeer = 0, bestLimit = 0;
      for (size_t i = 1; i < n; ++i) {
        if (impls[i].kind == 1 && (bestPeer == 0 || Median(per[i]) < Median(per[bestPeer])))
          bestPeer = i;
        if (impls[i].kind == 2 && (bestLimit == 0 || Median(per[i]) < Median(per[bestLimit])))
          bestLimit = i;
      }
      auto range = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        char t[64];
        snprintf(t, sizeof t, "%.2f-%.2f", v.front(), v.back());
        return std::string(t);
      };
      printf("| %s | %dx%d | %d | %.1f | %s | %.1f | %.2f | %s | %s | %.2f | %s |\n",
             c.group.c_str(), s.w, s.h, c.angle, Median(per[0]),
             bestPeer ? impls[bestPeer].name.c_str() : "-", bestPeer ? Median(per[bestPeer]) : 0.0,
             Median(vsPeer), range(vsPeer).c_str(), bestLimit ? impls[bestLimit].name.c_str() : "-",
             Median(vsLimit), range(vsLimit).c_str());
      fflush(stdout);
    }
  }
  return mismatch ? 1 : 0;
}
