// The AArch64 kernel levels above c, lowest first: the one list that the
// dispatch, the tests, the benchmark and its ratio reporter read (through
// dispatch.h). A row is X(Name, "name", needs): the level is Level::kName,
// ZVUTILS_ISA spells it "name", it runs where the processor has every
// feature in `needs` (cpu_features.h), and its table is kTableName.
//
// Adding a level (say dotprod):
//   1. arm/isa_dotprod.cpp: its kernels and
//      `const Table kTableDotprod = MakeTable<...>(Level::kDotprod);`
//   2. one row here, above the levels it outruns:
//      X(Dotprod, "dotprod", arm::kAsimd | arm::kAsimdDp)
//      (a feature nothing reads yet also gets its bit in cpu_features.*);
//   3. one line in arm/sources.cmake: the file and its -march flags.
#ifndef ZV_SRC_FRAME_ROTATION_ARM_LEVELS_H
#define ZV_SRC_FRAME_ROTATION_ARM_LEVELS_H

#include "frame_rotation/arm/cpu_features.h"

// clang-format off
#define ZV_ROTATION_LEVELS(X) \
  X(Neon, "neon", arm::kAsimd)
// clang-format on

#endif  // ZV_SRC_FRAME_ROTATION_ARM_LEVELS_H
