// Kernel levels of the rotation family, and the table the exported functions
// call through.
//
// Each level has one table of the nine per-angle functions, filled from
// that level's kernels. The levels are c (the reference twins themselves,
// on every processor) and the rows of the level list of the processor
// family the build chose (ZV_ROTATION_ARCH in sources.cmake, which compiles
// that family's folder and names its levels.h as ZV_ROTATION_LEVELS_H):
// x86/levels.h, arm/levels.h, generic/levels.h (no rows). The processor's
// features pick the level once, on first use; ZVUTILS_ISA caps it for the
// process (read once, an unknown value is ignored). Every level gives
// exactly the bytes of the reference.
//
// The choice is a pure function of the feature bits (ChooseLevel,
// TableFor), so that a table test can drive it with any processor's.
#ifndef ZV_SRC_FRAME_ROTATION_DISPATCH_H
#define ZV_SRC_FRAME_ROTATION_DISPATCH_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include ZV_ROTATION_LEVELS_H
#include "zvutils.h"

namespace zv {
namespace rot {

// The exported signatures, declared once for the library, tests and bench.
using LumaFn = void (*)(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                        int32_t rowStride, int32_t pixelStride);
using LumaRowsFn = void (*)(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                            int32_t rowStride);
using ChromaFn = void (*)(const RotateFrameDesc *pDesc);

// c, then the list's rows in their order: rising in what they need; a cap
// admits its own and every lower level.
#define ZV_LEVEL_ENUMERATOR(name, text, needs) k##name,
enum class Level : uint8_t { kC, ZV_ROTATION_LEVELS(ZV_LEVEL_ENUMERATOR) };
#undef ZV_LEVEL_ENUMERATOR

// How many levels this build has, c included.
#define ZV_LEVEL_ONE(name, text, needs) +1
constexpr int kMaxLevels = 1 ZV_ROTATION_LEVELS(ZV_LEVEL_ONE);
#undef ZV_LEVEL_ONE

struct Table {
  Level level;
  LumaFn luma[4];  // by angle / 90: 0, 90, 180, 270
  LumaRowsFn lumaRows;
  ChromaFn chroma[4];
};

// The per-level tables, one per level file.
#define ZV_LEVEL_TABLE(name, text, needs) extern const Table kTable##name;
extern const Table kTableC;
ZV_ROTATION_LEVELS(ZV_LEVEL_TABLE)
#undef ZV_LEVEL_TABLE

// Before the first call chooses, g_activeTable points at kTableChoose,
// whose every entry chooses the active table and then calls that table's
// entry; the pointer is all that racing first calls share. Hidden, so that
// a call reads it directly rather than through the global offset table.
extern const Table kTableChoose;
extern std::atomic<const Table *> g_activeTable __attribute__((visibility("hidden")));
// Chooses the active table from the processor and ZVUTILS_ISA.
const Table &ChooseActive();
// The table the exported rotation functions call through: one load, then
// the load of the entry and a jump into the kernel, with no test on the
// way. A small frame's chroma costs a few nanoseconds, so an out-of-line
// choice, or a test for a table not yet chosen, shows in every call.
inline const Table &Calls() { return *g_activeTable.load(std::memory_order_acquire); }
// The active table itself, chosen now if no call has chosen it yet.
inline const Table &Active() {
  const Table *t = g_activeTable.load(std::memory_order_acquire);
  return t != &kTableChoose ? *t : ChooseActive();
}

// Name as ZVUTILS_ISA spells it ("c", then the list's names).
const char *LevelName(Level level);
// False for a name that is no level of this build's processor family.
bool ParseLevel(const char *name, Level *level);
// The processor features the level needs (the list's feature bits; none
// for c).
uint32_t LevelNeeds(Level level);

// This processor's features, as the list's feature bits (the family's
// cpu_features.cpp).
uint32_t ProcessorFeatures();

// The highest level whose needs `features` holds, under a cap named as
// ZVUTILS_ISA names it (null or an unknown name: no cap). Active() uses
// this once, with ProcessorFeatures().
Level ChooseLevel(uint32_t features, const char *cap);

// The levels `features` run, lowest first, before any cap; for the tests
// and the benchmark (the one-argument form: this processor's).
int AvailableLevels(uint32_t features, Level out[kMaxLevels]);
int AvailableLevels(Level out[kMaxLevels]);
// The table of one level, or nullptr where `features` cannot run it.
const Table *TableFor(Level level, uint32_t features);
// Makes `level` the active one for the rest of the process (tests and
// benchmark only: not safe while another thread rotates). False, and
// nothing changed, where this processor cannot run it.
bool ForceLevel(Level level);

}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_DISPATCH_H
