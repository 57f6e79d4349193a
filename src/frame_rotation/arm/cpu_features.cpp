/*
 * Reads the capability words the kernel gave this process and maps them to Feature bits, the form
 * in which a level's needs are checked against the processor.
 */
#include "frame_rotation/arm/cpu_features.h"

#include <sys/auxv.h>

#include "frame_rotation/dispatch.h"

#ifdef HWCAP_ASIMD
static_assert(zv::rot::arm::kHwcapAsimd == HWCAP_ASIMD, "HWCAP_ASIMD moved");
#endif

namespace zv {
namespace rot {
namespace arm {

uint32_t FeaturesOf(const Hwcaps &caps) {
  uint32_t f = 0;
  if (caps.hwcap & kHwcapAsimd) f |= kAsimd;
  return f;
}

Hwcaps ReadHwcaps() { return {getauxval(AT_HWCAP), getauxval(AT_HWCAP2)}; }

}  // namespace arm

uint32_t ProcessorFeatures() { return arm::FeaturesOf(arm::ReadHwcaps()); }

}  // namespace rot
}  // namespace zv
