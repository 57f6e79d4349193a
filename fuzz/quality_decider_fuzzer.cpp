// The quality decider against an exact model of its arithmetic: any flags,
// block count, sizes whose product fits 32 bits, factor (NaN and infinities
// included), threshold and previous figure.
#include <math.h>

#include "capture_platform.h"
#include "fuzz_input.h"
#include "zvutils.h"

namespace {

// Each step rounded to single precision on its own: volatile keeps the
// compiler from fusing or widening them.
uint32_t ModelFigure(float alpha, uint32_t qdn, int64_t term) {
  volatile float f = alpha + 1.0f;
  volatile float p = f * static_cast<float>(qdn);
  volatile float s = p + static_cast<float>(term);
  const float sum = s;
  if (isnan(sum) || sum < 0.0f) return 0;
  if (sum >= 4294967296.0f) return UINT32_MAX;
  return static_cast<uint32_t>(sum);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zv_fuzz::Input in(data, size);
  capture::Reset();
  logPriorityValue = static_cast<uint16_t>(in.Byte() & 0x10);
  const uint32_t flags = in.Int<uint32_t>();
  const int32_t blockCount = in.Int<int32_t>();
  const bool small = (in.Byte() & 1) != 0;
  const int32_t width = small ? in.Range(-2000, 2000) : in.Int<int32_t>();
  const int32_t height = small ? in.Range(-2000, 2000) : in.Int<int32_t>();
  const int64_t area64 = static_cast<int64_t>(width) * height;
  if (area64 > INT32_MAX || area64 < INT32_MIN) return 0;  // outside the callers' limit
  const float alpha = in.Int<float>();
  const uint32_t tqd = in.Int<uint32_t>();
  const uint32_t qdn = in.Int<uint32_t>();

  m_Alpha = alpha;
  m_Tqd = tqd;
  m_Qdn = qdn;
  const int verdict = videoPlaybackDecider(flags, blockCount, width, height);

  uint32_t wantQdn = qdn;
  int want;
  if ((flags & 2) == 0) {
    want = static_cast<int>(flags & 1);
  } else if ((flags & 1) == 0) {
    wantQdn = 0;
    want = 0;
  } else if (width == 0 || height == 0) {
    want = 1;
  } else {
    const int64_t term = static_cast<int64_t>(blockCount) * 25600 / static_cast<int32_t>(area64);
    wantQdn = ModelFigure(alpha, qdn, term);
    want = wantQdn > tqd ? 1 : 0;
  }
  ZV_FUZZ_CHECK(verdict == want);
  ZV_FUZZ_CHECK(m_Qdn == wantQdn);
  ZV_FUZZ_CHECK(m_Tqd == tqd);
  return 0;
}
