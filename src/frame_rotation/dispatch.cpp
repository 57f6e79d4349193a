#include "frame_rotation/dispatch.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace zv {
namespace rot {
namespace {

struct Entry {
  Level level;
  const char *name;
  const Table *table;
};

// Every level of this build's processor family, lowest first.
constexpr Entry kLevels[] = {
    {Level::kC, "c", &kTableC},
#if defined(__x86_64__)
    {Level::kSse2, "sse2", &kTableSse2},
    {Level::kSsse3, "ssse3", &kTableSsse3},
    {Level::kAvx2, "avx2", &kTableAvx2},
#elif defined(__aarch64__)
    {Level::kNeon, "neon", &kTableNeon},
#endif
};
static_assert(sizeof kLevels / sizeof kLevels[0] <= kMaxLevels, "kMaxLevels too small");

bool ProcessorRuns(Level level) {
  switch (level) {
    case Level::kC:
      return true;
#if defined(__x86_64__)
    case Level::kSse2:  // the x86-64 baseline
      return true;
    case Level::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case Level::kAvx2:
      // libgcc also asks the OS (XGETBV) whether it saves the AVX state.
      return __builtin_cpu_supports("avx2");
#elif defined(__aarch64__)
    case Level::kNeon:  // part of every AArch64 processor
      return true;
#endif
    default:
      return false;
  }
}

}  // namespace

Level ChooseLevel(const char *capName) {
  Level cap = kLevels[sizeof kLevels / sizeof kLevels[0] - 1].level;
  Level named;
  if (capName != nullptr && ParseLevel(capName, &named)) cap = named;
  Level best = Level::kC;
  for (const Entry &e : kLevels) {
    if (e.level <= cap && ProcessorRuns(e.level)) best = e.level;
  }
  return best;
}

namespace {

// Racing first calls each select the same table; the pointer is all they
// share.
std::atomic<const Table *> g_active{nullptr};

}  // namespace

const Table &Active() {
  const Table *t = g_active.load(std::memory_order_acquire);
  if (t == nullptr) {
    t = TableFor(ChooseLevel(getenv("ZVUTILS_ISA")));
    g_active.store(t, std::memory_order_release);
  }
  return *t;
}

const char *LevelName(Level level) {
  for (const Entry &e : kLevels) {
    if (e.level == level) return e.name;
  }
  return "?";
}

bool ParseLevel(const char *name, Level *level) {
  for (const Entry &e : kLevels) {
    if (strcmp(name, e.name) == 0) {
      *level = e.level;
      return true;
    }
  }
  return false;
}

int AvailableLevels(Level out[kMaxLevels]) {
  int n = 0;
  for (const Entry &e : kLevels) {
    if (ProcessorRuns(e.level)) out[n++] = e.level;
  }
  return n;
}

const Table *TableFor(Level level) {
  for (const Entry &e : kLevels) {
    if (e.level == level && ProcessorRuns(level)) return e.table;
  }
  return nullptr;
}

bool ForceLevel(Level level) {
  const Table *t = TableFor(level);
  if (t == nullptr) return false;
  g_active.store(t, std::memory_order_release);
  return true;
}

}  // namespace rot
}  // namespace zv
