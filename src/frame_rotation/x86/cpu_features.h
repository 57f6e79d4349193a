// The x86-64 processor features the kernel levels need (the third column of
// levels.h), decoded from CPUID and XGETBV by a pure function that a table
// test drives.
#ifndef ZV_SRC_FRAME_ROTATION_X86_CPU_FEATURES_H
#define ZV_SRC_FRAME_ROTATION_X86_CPU_FEATURES_H

#include <stdint.h>

namespace zv {
namespace rot {
namespace x86 {

// A feature is set only where the program may use it: the AVX features also
// need the operating system to save the YMM registers, the AVX-512 ones
// its opmask and 512-bit state too.
enum Feature : uint32_t {
  kSse2 = 1u << 0,
  kSse3 = 1u << 1,
  kSsse3 = 1u << 2,
  kSse41 = 1u << 3,
  kSse42 = 1u << 4,
  kAvx = 1u << 5,
  kAvx2 = 1u << 6,
  kAvx512f = 1u << 7,
  kAvx512bw = 1u << 8,
};

// The words the features are read from, as the processor reports them.
struct CpuidWords {
  uint32_t maxLeaf;             // CPUID.0:EAX, the highest standard leaf
  uint32_t leaf1Ecx, leaf1Edx;  // CPUID.1
  uint32_t leaf7Ebx;            // CPUID.(7,0):EBX, meaningful where maxLeaf >= 7
  uint64_t xcr0;                // XGETBV(0), meaningful where CPUID.1 reports OSXSAVE
};

// The features `words` report (Feature bits).
uint32_t FeaturesOf(const CpuidWords &words);

// This processor's words.
CpuidWords ReadCpuid();

}  // namespace x86
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_X86_CPU_FEATURES_H
