#include "frame_rotation/x86/cpu_features.h"

#include <cpuid.h>

#include "frame_rotation/dispatch.h"

namespace zv {
namespace rot {
namespace x86 {
namespace {

// CPUID.1:EDX, CPUID.1:ECX and CPUID.(7,0):EBX bits.
constexpr uint32_t kEdxSse2 = 1u << 26;
constexpr uint32_t kEcxSse3 = 1u << 0, kEcxSsse3 = 1u << 9, kEcxSse41 = 1u << 19,
                   kEcxSse42 = 1u << 20, kEcxOsxsave = 1u << 27, kEcxAvx = 1u << 28;
constexpr uint32_t kEbxAvx2 = 1u << 5, kEbxAvx512f = 1u << 16, kEbxAvx512bw = 1u << 30;
// XCR0: the OS saves the XMM and the upper YMM halves on a context switch.
constexpr uint64_t kXcr0Ymm = (1u << 1) | (1u << 2);
// XCR0: and the opmask registers, the upper ZMM halves and ZMM16-31.
constexpr uint64_t kXcr0Zmm = kXcr0Ymm | (1u << 5) | (1u << 6) | (1u << 7);

}  // namespace

uint32_t FeaturesOf(const CpuidWords &w) {
  uint32_t f = 0;
  if (w.leaf1Edx & kEdxSse2) f |= kSse2;
  if (w.leaf1Ecx & kEcxSse3) f |= kSse3;
  if (w.leaf1Ecx & kEcxSsse3) f |= kSsse3;
  if (w.leaf1Ecx & kEcxSse41) f |= kSse41;
  if (w.leaf1Ecx & kEcxSse42) f |= kSse42;
  const bool osSavesYmm = (w.leaf1Ecx & kEcxOsxsave) && (w.xcr0 & kXcr0Ymm) == kXcr0Ymm;
  if (osSavesYmm && (w.leaf1Ecx & kEcxAvx)) f |= kAvx;
  // Leaf 7's bits count only where the processor has that leaf.
  const uint32_t leaf7Ebx = w.maxLeaf >= 7 ? w.leaf7Ebx : 0;
  if (osSavesYmm && (leaf7Ebx & kEbxAvx2)) f |= kAvx2;
  const bool osSavesZmm = osSavesYmm && (w.xcr0 & kXcr0Zmm) == kXcr0Zmm;
  if (osSavesZmm && (leaf7Ebx & kEbxAvx512f)) f |= kAvx512f;
  if (osSavesZmm && (leaf7Ebx & kEbxAvx512bw)) f |= kAvx512bw;
  return f;
}

CpuidWords ReadCpuid() {
  CpuidWords w{};
  unsigned a, b, c, d;
  // The zeroed words returned here decode to no features.
  if (__get_cpuid(0, &a, &b, &c, &d) == 0) return w;
  w.maxLeaf = a;
  __cpuid(1, a, b, c, d);
  w.leaf1Ecx = c;
  w.leaf1Edx = d;
  if (w.maxLeaf >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    w.leaf7Ebx = b;
  }
  // XGETBV faults as an invalid opcode unless OSXSAVE is set; skipping it leaves xcr0 at 0, which
  // rules out AVX.
  if (w.leaf1Ecx & kEcxOsxsave) {
    uint32_t lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    w.xcr0 = (static_cast<uint64_t>(hi) << 32) | lo;
  }
  return w;
}

}  // namespace x86

uint32_t ProcessorFeatures() { return x86::FeaturesOf(x86::ReadCpuid()); }

}  // namespace rot
}  // namespace zv
