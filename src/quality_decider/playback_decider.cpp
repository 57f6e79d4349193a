// videoPlaybackDecider: the per-frame verdict on received-video quality from
// the accumulated degradation figure m_Qdn.
//
// The figure is a single-precision recurrence whose result is truncated, so
// one rounding more or less moves a verdict. This file is built with
// -ffp-contract=off (see sources.cmake): a fused multiply-add, which GCC forms
// by default on AArch64, would skip the rounding of the product.
#include <float.h>
#include <stdint.h>

#include "zvlog/trace.h"
#include "zvutils.h"

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "the figure needs every float operation rounded to single precision"
#endif

namespace {

constexpr uint32_t kOwnVerdict = 1u << 0;
constexpr uint32_t kJudgeByFigure = 1u << 1;
// 100 per cent times the 256 pixels of a 16 x 16 block.
constexpr int64_t kPercentPerBlockPixels = int64_t{100} * 256;
constexpr float kTwoTo32 = 4294967296.0f;

// Truncating float -> uint32_t with saturation. A plain cast of a negative,
// NaN or too large value is undefined, and hardware disagrees on its result.
uint32_t SaturateToU32(float value) {
  if (!(value > 0.0f)) return 0;  // negative, zero or NaN
  if (value >= kTwoTo32) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

// One step of the recurrence, each operation rounded on its own.
uint32_t NextFigure(uint32_t figure, float alpha, int64_t term) {
  const float factor = alpha + 1.0f;
  const float grown = factor * static_cast<float>(figure);
  const float sum = grown + static_cast<float>(term);
  return SaturateToU32(sum);
}

}  // namespace

extern "C" int videoPlaybackDecider(uint32_t flags, int32_t blockCount, int32_t width,
                                    int32_t height) {
  if ((flags & kJudgeByFigure) == 0) return static_cast<int>(flags & kOwnVerdict);
  if ((flags & kOwnVerdict) == 0) {
    m_Qdn = 0;
    return 0;
  }
  // An empty picture cannot be judged: count it as degraded, keep the figure.
  if (width == 0 || height == 0) return 1;

  // Callers keep width * height within int32_t, where this is their 32-bit
  // product; forming it in 64 bits keeps a size pair beyond that defined and
  // away from a zero divisor (65536 x 65536 wraps to 0 in 32 bits).
  const int64_t area = static_cast<int64_t>(width) * height;
  // Share of the area in per cent, truncated toward zero, not capped at 100.
  const int64_t term = static_cast<int64_t>(blockCount) * kPercentPerBlockPixels / area;

  m_Qdn = NextFigure(m_Qdn, m_Alpha, term);
  ZV_TRACE(16, "[RIVUDORazo]Qdn %d Tqd %d", m_Qdn, m_Tqd);
  // Read afresh after the trace, as unsigned values: equality is not degraded.
  return m_Qdn > m_Tqd ? 1 : 0;
}
