// The AArch64 processor features the kernel levels need (the third column
// of levels.h), decoded from the hardware capabilities the kernel passes in
// the auxiliary vector by a pure function that a table test drives.
#ifndef ZV_SRC_FRAME_ROTATION_ARM_CPU_FEATURES_H
#define ZV_SRC_FRAME_ROTATION_ARM_CPU_FEATURES_H

#include <stdint.h>

namespace zv {
namespace rot {
namespace arm {

enum Feature : uint32_t {
  kAsimd = 1u << 0,  // Advanced SIMD (NEON)
};

// getauxval(AT_HWCAP) and getauxval(AT_HWCAP2): HWCAP2 carries the later
// features (SVE2, ...), for the level that first needs one.
struct Hwcaps {
  uint64_t hwcap, hwcap2;
};

// Linux's HWCAP_ASIMD.
constexpr uint64_t kHwcapAsimd = 1u << 1;

// The features `caps` report (Feature bits).
uint32_t FeaturesOf(const Hwcaps &caps);

// This processor's capabilities.
Hwcaps ReadHwcaps();

}  // namespace arm
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_ARM_CPU_FEATURES_H
