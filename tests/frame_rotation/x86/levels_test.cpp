// The x86-64 level choice from CPUID and XGETBV words, for processors this
// machine is not: each must get the level its features allow, no higher.
#include <gtest/gtest.h>

#include "frame_rotation/dispatch.h"
#include "frame_rotation/x86/cpu_features.h"
#include "tests/frame_rotation/levels_test_cases.h"

namespace {

using zv::rot::x86::CpuidWords;

// The bits as the processor manuals number them.
constexpr uint32_t kSse2 = 1u << 26;  // CPUID.1:EDX
constexpr uint32_t kSse3 = 1u << 0, kSsse3 = 1u << 9, kSse41 = 1u << 19, kSse42 = 1u << 20,
                   kOsxsave = 1u << 27, kAvx = 1u << 28;                        // CPUID.1:ECX
constexpr uint32_t kAvx2 = 1u << 5, kAvx512f = 1u << 16, kAvx512bw = 1u << 30;  // CPUID.(7,0):EBX
// XCR0: x87, SSE, AVX state; and the opmask, upper ZMM halves and ZMM16-31.
constexpr uint64_t kXmmYmm = 0x7, kXmmOnly = 0x3, kXmmYmmZmm = 0xE7;

constexpr uint32_t kCore2 = kSse3 | kSsse3;
constexpr uint32_t kNehalem = kCore2 | kSse41 | kSse42;
constexpr uint32_t kSandyBridge = kNehalem | kOsxsave | kAvx;
constexpr uint32_t kSkylakeX = kAvx2 | kAvx512f | kAvx512bw;

// A processor's words, each set by its name, so that a word the decoding
// comes to read adds a setter here and leaves every row as it is.
struct Cpu {
  CpuidWords w = {};
  constexpr Cpu Leaves(uint32_t v) const { return With(&CpuidWords::maxLeaf, v); }
  constexpr Cpu Ecx1(uint32_t v) const { return With(&CpuidWords::leaf1Ecx, v); }
  constexpr Cpu Edx1(uint32_t v) const { return With(&CpuidWords::leaf1Edx, v); }
  constexpr Cpu Ebx7(uint32_t v) const { return With(&CpuidWords::leaf7Ebx, v); }
  constexpr Cpu Xcr0(uint64_t v) const { return With(&CpuidWords::xcr0, v); }

 private:
  template <typename T>
  constexpr Cpu With(T CpuidWords::*field, T v) const {
    Cpu c = *this;
    c.w.*field = v;
    return c;
  }
};

// A processor with standard leaves up to 13 and SSE2, and CPUID.1:ECX as
// given.
constexpr Cpu Modern(uint32_t ecx1) { return Cpu().Leaves(13).Edx1(kSse2).Ecx1(ecx1); }

struct Case {
  const char *processor;
  Cpu cpu;
  const char *want;
};

const Case kCases[] = {
    {"no SSE2 reported", Cpu().Leaves(1), "c"},
    {"qemu64: SSE3, no SSSE3", Modern(kSse3), "sse2"},
    {"SSSE3 without SSE3", Modern(kSsse3), "sse2"},
    {"Core 2: SSSE3", Cpu().Leaves(10).Ecx1(kCore2).Edx1(kSse2), "ssse3"},
    {"Nehalem: SSE4.2, no AVX", Cpu().Leaves(11).Ecx1(kNehalem).Edx1(kSse2), "ssse3"},
    {"Sandy Bridge: AVX without AVX2", Modern(kSandyBridge).Xcr0(kXmmYmm), "ssse3"},
    {"Haswell: AVX2", Modern(kSandyBridge).Ebx7(kAvx2).Xcr0(kXmmYmm), "avx2"},
    {"AVX2, the OS saves no YMM state", Modern(kSandyBridge).Ebx7(kAvx2).Xcr0(kXmmOnly), "ssse3"},
    {"AVX2, OSXSAVE clear", Modern(kSandyBridge & ~kOsxsave).Ebx7(kAvx2).Xcr0(kXmmYmm), "ssse3"},
    {"AVX2 bit in a leaf past the last",
     Cpu().Leaves(6).Ecx1(kSandyBridge).Edx1(kSse2).Ebx7(kAvx2).Xcr0(kXmmYmm), "ssse3"},
    {"AVX2 without AVX", Modern(kSandyBridge & ~kAvx).Ebx7(kAvx2).Xcr0(kXmmYmm), "ssse3"},
    {"AVX2 without SSE4.2", Modern(kSandyBridge & ~kSse42).Ebx7(kAvx2).Xcr0(kXmmYmm), "ssse3"},
    {"AVX2 without SSE4.1", Modern(kSandyBridge & ~kSse41).Ebx7(kAvx2).Xcr0(kXmmYmm), "ssse3"},
    {"AVX2 without SSSE3", Modern(kSandyBridge & ~kSsse3).Ebx7(kAvx2).Xcr0(kXmmYmm), "sse2"},
    {"AVX2 without SSE3", Modern(kSandyBridge & ~kSse3).Ebx7(kAvx2).Xcr0(kXmmYmm), "sse2"},
    {"Skylake-X: AVX-512 F and BW", Modern(kSandyBridge).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm),
     "avx512"},
    {"AVX-512, the OS saves no ZMM state", Modern(kSandyBridge).Ebx7(kSkylakeX).Xcr0(kXmmYmm),
     "avx2"},
    {"AVX-512, the OS saves no upper ZMM halves",
     Modern(kSandyBridge).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm & ~0x40u), "avx2"},
    {"AVX-512, the OS saves no opmask",
     Modern(kSandyBridge).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm & ~0x20u), "avx2"},
    {"AVX-512, the OS saves no ZMM16-31",
     Modern(kSandyBridge).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm & ~0x80u), "avx2"},
    {"AVX-512 F without BW", Modern(kSandyBridge).Ebx7(kAvx2 | kAvx512f).Xcr0(kXmmYmmZmm), "avx2"},
    {"AVX-512 BW without F", Modern(kSandyBridge).Ebx7(kAvx2 | kAvx512bw).Xcr0(kXmmYmmZmm), "avx2"},
    // Each of the level's needs below AVX-512 missing in turn.
    {"AVX-512 without AVX", Modern(kSandyBridge & ~kAvx).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm), "ssse3"},
    {"AVX-512 without SSE4.2", Modern(kSandyBridge & ~kSse42).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm),
     "ssse3"},
    {"AVX-512 without SSE4.1", Modern(kSandyBridge & ~kSse41).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm),
     "ssse3"},
    {"AVX-512 without SSSE3", Modern(kSandyBridge & ~kSsse3).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm),
     "sse2"},
    {"AVX-512 without SSE3", Modern(kSandyBridge & ~kSse3).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm),
     "sse2"},
    {"AVX-512 without SSE2", Cpu().Leaves(13).Ecx1(kSandyBridge).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm),
     "c"},
    {"AVX-512 without AVX2", Modern(kSandyBridge).Ebx7(kAvx512f | kAvx512bw).Xcr0(kXmmYmmZmm),
     "ssse3"},
    {"AVX-512 bits in a leaf past the last",
     Cpu().Leaves(6).Ecx1(kSandyBridge).Edx1(kSse2).Ebx7(kSkylakeX).Xcr0(kXmmYmmZmm), "ssse3"},
};

TEST(X86KernelLevels, EachProcessorGetsTheLevelItsFeaturesAllow) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.processor);
    rotation_test::ExpectChoice(zv::rot::x86::FeaturesOf(c.cpu.w), c.want);
  }
}

// This processor's words, read by our CPUID and XGETBV, against the
// compiler's own reading of the same processor (which also asks whether
// the OS saves the YMM registers): a wrong leaf, subleaf or register half
// shows here on the machine that runs the suite.
TEST(X86KernelLevels, ThisProcessorGetsTheLevelTheCompilerSees) {
  __builtin_cpu_init();
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  const char *want = avx512                            ? "avx512"
                     : __builtin_cpu_supports("avx2")  ? "avx2"
                     : __builtin_cpu_supports("ssse3") ? "ssse3"
                     : __builtin_cpu_supports("sse2")  ? "sse2"
                                                       : "c";
  EXPECT_STREQ(zv::rot::LevelName(zv::rot::ChooseLevel(zv::rot::ProcessorFeatures(), nullptr)),
               want);
}

TEST(X86KernelLevels, CapsAreTheLevelNamesInLowerCase) {
  EXPECT_EQ(rotation_test::LevelNames(),
            (std::vector<std::string>{"c", "sse2", "ssse3", "avx2", "avx512"}));
  const uint32_t haswell =
      zv::rot::x86::FeaturesOf(Modern(kSandyBridge).Ebx7(kAvx2).Xcr0(kXmmYmm).w);
  ASSERT_STREQ(zv::rot::LevelName(zv::rot::ChooseLevel(haswell, nullptr)), "avx2");
  rotation_test::ExpectNoLevel(haswell, {"AVX2", "SSE2", "neon", "avx", "sse4", "avx512bw", ""});
}

}  // namespace
