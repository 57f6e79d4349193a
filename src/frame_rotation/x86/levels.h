// The x86-64 kernel levels above c, lowest first: the one list that the
// dispatch, the tests, the benchmark and its ratio reporter read (through
// dispatch.h; the level names also reach the tests' CMake and
// scripts/check.sh from here, the latter through `rotation_level --list`).
// A row is X(Name, "name", needs): the level is Level::kName, ZVUTILS_ISA
// spells it "name", it runs where the processor has every feature in
// `needs` (cpu_features.h), and its table is kTableName.
//
// Adding a level (say avx512vbmi, above avx512) touches these files:
//   1. x86/isa_avx512vbmi.cpp: its kernel set and its table,
//      `const Table kTableAvx512vbmi = MakeTable<Avx512vbmi>(...);`.
//      Kernels come from headers in the unnamed namespace (fast_paths.h
//      says why), so that two level files can build them with their own
//      flags: kernels_128.h (sse2, ssse3; its byte orders from
//      order_ssse3.h), kernels_256.h (avx2) and kernels_512.h (avx512). A
//      level that falls back to another level's kernels derives from them,
//      as `struct Avx512 : Avx2 {...}` does, and replaces only the kernels
//      it improves; kernels of its own that a later level will fall back to
//      go in a header of their own likewise;
//   2. one row here, above the levels it outruns:
//      X(Avx512vbmi, "avx512vbmi", <avx512's needs> | x86::kAvx512vbmi);
//   3. for a feature nothing reads yet: its bit in x86/cpu_features.h, its
//      decoding in x86/cpu_features.cpp, and its row of libyuv flags in
//      bench/libyuv_flags/x86.h (the benchmark fails to build without);
//   4. one line in x86/sources.cmake: the file and its -m flags;
//   5. tests/frame_rotation/x86/levels_test.cpp: processors with the new
//      feature and with each of the level's needs missing, and its name in
//      the test of the names;
//   6. scripts/check.sh (x86-cpus): the level of an emulated model that has
//      the feature, where qemu has one.
#ifndef ZV_SRC_FRAME_ROTATION_X86_LEVELS_H
#define ZV_SRC_FRAME_ROTATION_X86_LEVELS_H

#include "frame_rotation/x86/cpu_features.h"

// clang-format off
#define ZV_ROTATION_LEVELS(X)                                                          \
  X(Sse2,  "sse2",  x86::kSse2)                                                        \
  X(Ssse3, "ssse3", x86::kSse2 | x86::kSse3 | x86::kSsse3)                             \
  X(Avx2,  "avx2",  x86::kSse2 | x86::kSse3 | x86::kSsse3 | x86::kSse41 | x86::kSse42 | \
                    x86::kAvx | x86::kAvx2)                                             \
  X(Avx512, "avx512", x86::kSse2 | x86::kSse3 | x86::kSsse3 | x86::kSse41 | x86::kSse42 | \
                    x86::kAvx | x86::kAvx2 | x86::kAvx512f | x86::kAvx512bw)
// clang-format on

#endif  // ZV_SRC_FRAME_ROTATION_X86_LEVELS_H
