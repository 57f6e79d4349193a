/*
 * Selects the rotation kernel table for the running processor and keeps it in g_activeTable. That
 * pointer starts at kTableChoose, whose entries pick a real table, store it and pass their
 * arguments on, so the first call needs no setup. The choice walks kLevels upward, testing
 * processor features and the optional ZVUTILS_ISA cap. ForceLevel stores a table directly,
 * replacing whatever was active.
 */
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
  uint32_t needs;  // processor features
  const Table *table;
};

// Every level of this build, lowest first.
#define ZV_LEVEL_ENTRY(name, text, needs) {Level::k##name, text, needs, &kTable##name},
constexpr Entry kLevels[] = {{Level::kC, "c", 0, &kTableC}, ZV_ROTATION_LEVELS(ZV_LEVEL_ENTRY)};
#undef ZV_LEVEL_ENTRY
static_assert(sizeof kLevels / sizeof kLevels[0] == kMaxLevels, "one entry per level");

const Entry *Find(Level level) {
  for (const Entry &e : kLevels) {
    if (e.level == level) return &e;
  }
  return nullptr;
}

// True when no needed bit is absent: needs 1 against features 0 leaves 1, so the level is refused;
// needs 0, as for c, passes on any processor.
bool Runs(const Entry &e, uint32_t features) { return (e.needs & ~features) == 0; }

}  // namespace

const char *LevelName(Level level) {
  const Entry *e = Find(level);
  return e != nullptr ? e->name : "?";
}

// The name must not be null; without a match, *level is left unwritten.
bool ParseLevel(const char *name, Level *level) {
  for (const Entry &e : kLevels) {
    if (strcmp(name, e.name) == 0) {
      *level = e.level;
      return true;
    }
  }
  return false;
}

uint32_t LevelNeeds(Level level) {
  const Entry *e = Find(level);
  return e != nullptr ? e->needs : ~0u;
}

// The name is an upper bound, not a demand: "neon" without its feature still gives c. A null or
// unknown name leaves the cap at the top level. The last passing entry wins, so kLevels must stay
// in ascending order.
Level ChooseLevel(uint32_t features, const char *capName) {
  Level cap = kLevels[kMaxLevels - 1].level;
  Level named;
  if (capName != nullptr && ParseLevel(capName, &named)) cap = named;
  Level best = Level::kC;
  for (const Entry &e : kLevels) {
    if (e.level <= cap && Runs(e, features)) best = e.level;
  }
  return best;
}

int AvailableLevels(uint32_t features, Level out[kMaxLevels]) {
  int n = 0;
  for (const Entry &e : kLevels) {
    if (Runs(e, features)) out[n++] = e.level;
  }
  return n;
}

int AvailableLevels(Level out[kMaxLevels]) { return AvailableLevels(ProcessorFeatures(), out); }

const Table *TableFor(Level level, uint32_t features) {
  const Entry *e = Find(level);
  return e != nullptr && Runs(*e, features) ? e->table : nullptr;
}

namespace {

// kTableChoose's entries: the active table chosen, then its entry called.
template <int kAngle>
void ChooseLuma(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                int32_t rowStride, int32_t pixelStride) {
  ChooseActive().luma[kAngle](pDst, pSrc, height, width, rowStride, pixelStride);
}
void ChooseLumaRows(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                    int32_t rowStride) {
  ChooseActive().lumaRows(pDst, pSrc, height, width, rowStride);
}
template <int kAngle>
void ChooseChroma(const RotateFrameDesc *pDesc) {
  ChooseActive().chroma[kAngle](pDesc);
}

}  // namespace

const Table kTableChoose = {Level::kC,
                            {ChooseLuma<0>, ChooseLuma<1>, ChooseLuma<2>, ChooseLuma<3>},
                            ChooseLumaRows,
                            {ChooseChroma<0>, ChooseChroma<1>, ChooseChroma<2>, ChooseChroma<3>}};

// Racing first calls each select the same table.
std::atomic<const Table *> g_activeTable{&kTableChoose};

// The table found is not null, since ChooseLevel returns a level that runs with these same
// features, c at the least.
const Table &ChooseActive() {
  const uint32_t features = ProcessorFeatures();
  const Table *t = TableFor(ChooseLevel(features, getenv("ZVUTILS_ISA")), features);
  g_activeTable.store(t, std::memory_order_release);
  return *t;
}

// On refusal the active table stays as it was.
bool ForceLevel(Level level) {
  const Table *t = TableFor(level, ProcessorFeatures());
  if (t == nullptr) return false;
  g_activeTable.store(t, std::memory_order_release);
  return true;
}

}  // namespace rot
}  // namespace zv
