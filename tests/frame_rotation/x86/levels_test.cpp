// The x86-64 level choice from CPUID and XGETBV words, for processors this
// machine is not: each must get the level its features allow, no higher.
#include <gtest/gtest.h>

#include "frame_rotation/dispatch.h"
#include "frame_rotation/levels_test_cases.h"
#include "frame_rotation/x86/cpu_features.h"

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

struct Case {
  const char *processor;
  CpuidWords words;
  const char *want;
};

const Case kCases[] = {
    {"no SSE2 reported", {1, 0, 0, 0, 0}, "c"},
    {"qemu64: SSE3, no SSSE3", {13, kSse3, kSse2, 0, 0}, "sse2"},
    {"SSSE3 without SSE3", {13, kSsse3, kSse2, 0, 0}, "sse2"},
    {"Core 2: SSSE3", {10, kCore2, kSse2, 0, 0}, "ssse3"},
    {"Nehalem: SSE4.2, no AVX", {11, kNehalem, kSse2, 0, 0}, "ssse3"},
    {"Sandy Bridge: AVX without AVX2", {13, kSandyBridge, kSse2, 0, kXmmYmm}, "ssse3"},
    {"Haswell: AVX2", {13, kSandyBridge, kSse2, kAvx2, kXmmYmm}, "avx2"},
    {"AVX2, the OS saves no YMM state", {13, kSandyBridge, kSse2, kAvx2, kXmmOnly}, "ssse3"},
    {"AVX2, OSXSAVE clear", {13, kSandyBridge & ~kOsxsave, kSse2, kAvx2, kXmmYmm}, "ssse3"},
    {"AVX2 bit in a leaf past the last", {6, kSandyBridge, kSse2, kAvx2, kXmmYmm}, "ssse3"},
    {"AVX2 without AVX", {13, kSandyBridge & ~kAvx, kSse2, kAvx2, kXmmYmm}, "ssse3"},
    {"AVX2 without SSE4.2", {13, kSandyBridge & ~kSse42, kSse2, kAvx2, kXmmYmm}, "ssse3"},
    {"AVX2 without SSE4.1", {13, kSandyBridge & ~kSse41, kSse2, kAvx2, kXmmYmm}, "ssse3"},
    {"AVX2 without SSSE3", {13, kSandyBridge & ~kSsse3, kSse2, kAvx2, kXmmYmm}, "sse2"},
    {"AVX2 without SSE3", {13, kSandyBridge & ~kSse3, kSse2, kAvx2, kXmmYmm}, "sse2"},
    {"Skylake-X: AVX-512 F and BW", {13, kSandyBridge, kSse2, kSkylakeX, kXmmYmmZmm}, "avx512"},
    {"AVX-512, the OS saves no ZMM state", {13, kSandyBridge, kSse2, kSkylakeX, kXmmYmm}, "avx2"},
    {"AVX-512, the OS saves no upper ZMM halves",
     {13, kSandyBridge, kSse2, kSkylakeX, kXmmYmmZmm & ~0x40u},
     "avx2"},
    {"AVX-512, the OS saves no opmask",
     {13, kSandyBridge, kSse2, kSkylakeX, kXmmYmmZmm & ~0x20u},
     "avx2"},
    {"AVX-512, the OS saves no ZMM16-31",
     {13, kSandyBridge, kSse2, kSkylakeX, kXmmYmmZmm & ~0x80u},
     "avx2"},
    {"AVX-512 F without BW", {13, kSandyBridge, kSse2, kAvx2 | kAvx512f, kXmmYmmZmm}, "avx2"},
    {"AVX-512 BW without F", {13, kSandyBridge, kSse2, kAvx2 | kAvx512bw, kXmmYmmZmm}, "avx2"},
    {"AVX-512 without AVX2", {13, kSandyBridge, kSse2, kAvx512f | kAvx512bw, kXmmYmmZmm}, "ssse3"},
    {"AVX-512 bits in a leaf past the last",
     {6, kSandyBridge, kSse2, kSkylakeX, kXmmYmmZmm},
     "ssse3"},
};

TEST(X86KernelLevels, EachProcessorGetsTheLevelItsFeaturesAllow) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.processor);
    rotation_test::ExpectChoice(zv::rot::x86::FeaturesOf(c.words), c.want);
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
  const uint32_t haswell = zv::rot::x86::FeaturesOf({13, kSandyBridge, kSse2, kAvx2, kXmmYmm});
  ASSERT_STREQ(zv::rot::LevelName(zv::rot::ChooseLevel(haswell, nullptr)), "avx2");
  rotation_test::ExpectNoLevel(haswell, {"AVX2", "SSE2", "neon", "avx", "sse4", "avx512bw", ""});
}

}  // namespace
