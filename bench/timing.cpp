#include "timing.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "bench_levels.h"

namespace bench {
namespace {

// The kernel's view of the caches first: in a virtual machine glibc's
// CPUID answer can be a multiple of the cache the guest really shares (384
// MiB for a 32 MiB L3 was seen), which would make the cold sets take
// gigabytes.
size_t LastLevelCache() {
  size_t best = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i) + "/";
    FILE *f = fopen((dir + "size").c_str(), "r");
    if (f == nullptr) break;
    unsigned long kib = 0;
    char unit = 0;
    if (fscanf(f, "%lu%c", &kib, &unit) == 2 && (unit == 'K' || unit == 'M')) {
      const size_t bytes = static_cast<size_t>(kib) << (unit == 'K' ? 10 : 20);
      if (bytes > best) best = bytes;
    }
    fclose(f);
  }
  if (best > 0) return best;
  long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
  if (l3 <= 0) l3 = sysconf(_SC_LEVEL2_CACHE_SIZE);
  return l3 > 0 ? static_cast<size_t>(l3) : static_cast<size_t>(32) << 20;
}

// Enough sets that the smallest case's buffers (chroma in and out, w * h
// bytes) cycle through three times the last-level cache.
size_t ColdSets(const Size &s) {
  const size_t perSet = static_cast<size_t>(s.w) * s.h;
  const size_t n = (3 * LastLevelCache() + perSet - 1) / perSet;
  return n < 2 ? 2 : n;
}

struct Impl {
  std::string counter;  // "ns:<name>" or "limit:<name>"
  Fn fn;
};

}  // namespace

// One benchmark per case: every iteration calls ours, each peer route and
// each limit once, in an order that rotates from one iteration to the next,
// timing each call, so that all of them share every moment of a shared
// machine's load. Each counter holds the mean time of a call of its impl
// over the repetition; the iteration time is their sum.
void Register(Mode mode, zv::rot::Level level, int mask, const Size &s, const Case &c) {
  const char *modeName = mode == Mode::kWarm ? "warm" : mode == Mode::kCold ? "cold" : "capped";
  const std::string name = std::string(modeName) + "/" + zv::rot::LevelName(level) + "/" + c.group +
                           "/" + SizeName(s) + "/" + std::to_string(c.angle);
  const size_t sets = mode == Mode::kCold ? ColdSets(s) : 1;
  std::vector<Impl> impls{{"ns:ours", c.ours}};
  for (const Route &r : c.peers) impls.push_back({"ns:" + r.name, r.fn});
  for (const Route &r : c.limits) impls.push_back({"limit:" + r.name, r.fn});
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &state) {
    UseLevel(level, mask);
    auto &all = SetsOf(s, sets);
    static std::set<std::string> checked;
    if (checked.insert(name).second) {
      for (const Route &r : c.peers) {
        const std::string why = Check(c, r.fn, *all[0]);
        if (!why.empty()) {
          NoteMismatch(name + "/" + r.name, why);
          state.SkipWithError(why.c_str());
          return;
        }
      }
    }
    const size_t n = impls.size();
    std::vector<double> total(n, 0.0);
    size_t k = 0, first = 0;
    for (auto _ : state) {
      double sum = 0;
      for (size_t j = 0; j < n; ++j) {
        const size_t i = (first + j) % n;
        const auto t0 = std::chrono::steady_clock::now();
        impls[i].fn(*all[k]);
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        const double dt = std::chrono::duration<double>(t1 - t0).count();
        total[i] += dt;
        sum += dt;
        if (++k == sets) k = 0;
      }
      state.SetIterationTime(sum);
      if (++first == n) first = 0;
    }
    const double iters = static_cast<double>(state.iterations());
    for (size_t i = 0; i < n; ++i) {
      state.counters[impls[i].counter] = benchmark::Counter(1e9 * total[i] / iters);
    }
    const Region r = RegionOf(*all[0], c.out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.bytes * n));
  })->UseManualTime();
}

}  // namespace bench
