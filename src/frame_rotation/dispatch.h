// Kernel levels of the rotation family, and the table the exported functions
// call through.
//
// Each level has one table of the nine per-angle functions, filled from
// that level's kernels (isa_*.cpp). The processor's features pick the level
// once, on first use; ZVUTILS_ISA caps it for the process (read once, an
// unknown value is ignored). Level `c` is the reference twins themselves.
// Every level gives exactly the bytes of the reference.
#ifndef ZV_SRC_FRAME_ROTATION_DISPATCH_H
#define ZV_SRC_FRAME_ROTATION_DISPATCH_H

#include <stddef.h>
#include <stdint.h>

#include "zvutils.h"

namespace zv {
namespace rot {

// The exported signatures, declared once for the library, tests and bench.
using LumaFn = void (*)(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                        int32_t rowStride, int32_t pixelStride);
using LumaRowsFn = void (*)(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                            int32_t rowStride);
using ChromaFn = void (*)(const RotateFrameDesc *pDesc);

// In rising order of what they need; a cap admits its own and every lower
// level. The x86-64 and AArch64 levels never meet on one processor.
enum class Level : uint8_t { kC, kSse2, kSsse3, kAvx2, kNeon };

struct Table {
  Level level;
  LumaFn luma[4];  // by angle / 90: 0, 90, 180, 270
  LumaRowsFn lumaRows;
  ChromaFn chroma[4];
};

// The table every exported rotation function calls through.
const Table &Active();

// Name as ZVUTILS_ISA spells it ("c", "sse2", "ssse3", "avx2", "neon").
const char *LevelName(Level level);
// False for a name that is no level of this build's processor family.
bool ParseLevel(const char *name, Level *level);

// The level the processor's features give under a cap named as ZVUTILS_ISA
// names it (null or an unknown name: no cap). Active() uses this once.
Level ChooseLevel(const char *cap);

// The levels this processor runs, lowest first (at most kMaxLevels), before
// any cap; for the tests and the benchmark.
constexpr int kMaxLevels = 4;
int AvailableLevels(Level out[kMaxLevels]);
// The table of one level, or nullptr where the processor cannot run it.
const Table *TableFor(Level level);
// Makes `level` the active one for the rest of the process (tests and
// benchmark only: not safe while another thread rotates). False, and
// nothing changed, where the processor cannot run it.
bool ForceLevel(Level level);

// The per-level tables, defined by isa_*.cpp.
extern const Table kTableC;
#if defined(__x86_64__)
extern const Table kTableSse2, kTableSsse3, kTableAvx2;
#elif defined(__aarch64__)
extern const Table kTableNeon;
#endif

}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_DISPATCH_H
