// The x86-64 kernel levels above c, lowest first: the one list that the
// dispatch, the tests, the benchmark and its ratio reporter read (through
// dispatch.h). A row is X(Name, "name", needs): the level is Level::kName,
// ZVUTILS_ISA spells it "name", it runs where the processor has every
// feature in `needs` (cpu_features.h), and its table is kTableName.
//
// Adding a level (say avx512):
//   1. x86/isa_avx512.cpp: its kernels and
//      `const Table kTableAvx512 = MakeTable<...>(Level::kAvx512);`
//   2. one row here, above the levels it outruns:
//      X(Avx512, "avx512", <avx2's needs> | kAvx512bw)
//      (a feature nothing reads yet also gets its bit in cpu_features.*);
//   3. one line in x86/sources.cmake: the file and its -m flags.
#ifndef ZV_SRC_FRAME_ROTATION_X86_LEVELS_H
#define ZV_SRC_FRAME_ROTATION_X86_LEVELS_H

#include "frame_rotation/x86/cpu_features.h"

// clang-format off
#define ZV_ROTATION_LEVELS(X)                                                          \
  X(Sse2,  "sse2",  x86::kSse2)                                                        \
  X(Ssse3, "ssse3", x86::kSse2 | x86::kSse3 | x86::kSsse3)                             \
  X(Avx2,  "avx2",  x86::kSse2 | x86::kSse3 | x86::kSsse3 | x86::kSse41 | x86::kSse42 | \
                    x86::kAvx | x86::kAvx2)
// clang-format on

#endif  // ZV_SRC_FRAME_ROTATION_X86_LEVELS_H
