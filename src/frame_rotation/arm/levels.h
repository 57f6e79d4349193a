// The AArch64 kernel levels above c, lowest first: the one list that the
// dispatch, the tests, the benchmark and its ratio reporter read (through
// dispatch.h; the level names also reach the tests' CMake and
// scripts/check.sh from here, the latter through `rotation_level --list`).
// A row is X(Name, "name", needs): the level is Level::kName, ZVUTILS_ISA
// spells it "name", it runs where the processor has every feature in
// `needs` (cpu_features.h), and its table is kTableName.
//
// Adding a level (say dotprod, above neon) touches these files:
//   1. arm/isa_dotprod.cpp: its kernel set and
//      `const Table kTableDotprod = MakeTable<Dotprod>(Level::kDotprod);`.
//      Kernels come from headers in the unnamed namespace (fast_paths.h
//      says why), so that two level files can build them with their own
//      flags: a level that falls back to neon's kernels (kernels_neon.h)
//      derives from them, `struct Dotprod : Neon {...}`, and replaces only
//      the kernels it improves; kernels of its own that a later level will
//      fall back to go in a header of their own likewise;
//   2. one row here, above the levels it outruns:
//      X(Dotprod, "dotprod", arm::kAsimd | arm::kAsimdDp);
//   3. for a feature nothing reads yet: its bit in arm/cpu_features.h, its
//      decoding in arm/cpu_features.cpp, and its row of libyuv flags in
//      bench/libyuv_flags/arm.h (the benchmark fails to build without);
//   4. one line in arm/sources.cmake: the file and its -march flags;
//   5. tests/frame_rotation/arm/levels_test.cpp: processors with and
//      without the feature, and its name in the test of the names;
//   6. scripts/check.sh (aarch64): the level of each emulated core, where
//      one of them has the feature.
#ifndef ZV_SRC_FRAME_ROTATION_ARM_LEVELS_H
#define ZV_SRC_FRAME_ROTATION_ARM_LEVELS_H

#include "frame_rotation/arm/cpu_features.h"

// clang-format off
#define ZV_ROTATION_LEVELS(X) \
  X(Neon, "neon", arm::kAsimd)
// clang-format on

#endif  // ZV_SRC_FRAME_ROTATION_ARM_LEVELS_H
