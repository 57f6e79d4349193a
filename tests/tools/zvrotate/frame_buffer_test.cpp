// zvrotate's frame buffer, in the test's own process: its plan holds the
// whole frame wherever the system places the mapping.
#include "zvrotate/input/frame_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The buffer starts on a unit's boundary wherever the system places its
// mapping: at any page inside a unit, with pages of 4 KiB and of 64 KiB.
TEST(ZvrotateFrameBuffer, PlanHoldsTheWholeFrameFromAnyStart) {
  const size_t huge = size_t{2} << 20;
  for (size_t page : {size_t{4096}, size_t{65536}}) {
    for (size_t bytes : {size_t{1}, page - 1, page, page + 1, huge - 1, huge, huge + 1,
                         size_t{1920 * 1088 * 3 / 2}, size_t{INT32_MAX}}) {
      SCOPED_TRACE(std::to_string(bytes) + " bytes, pages of " + std::to_string(page));
      const zvrotate::BufferPlan plan = zvrotate::PlanBuffer(bytes, page);
      EXPECT_EQ(plan.unit, bytes >= huge ? huge : page);
      EXPECT_GE(plan.length, bytes);
      EXPECT_EQ(plan.length % plan.unit, 0u);
      for (size_t offset : {size_t{0}, page, plan.unit - page}) {
        const uintptr_t begin = (uintptr_t{1} << 40) + offset;
        const uintptr_t at = zvrotate::AlignUp(begin, plan.unit);
        EXPECT_EQ(at % plan.unit, 0u);
        EXPECT_GE(at, begin);
        EXPECT_LE(at + plan.length, begin + plan.reserve) << "offset " << offset;
      }
    }
  }
  // And a real one, larger than a huge page, every byte of it.
  const size_t bytes = 3 * huge + 5;
  zvrotate::FrameBuffer buffer(bytes);
  ASSERT_TRUE(buffer);
  memset(buffer.data(), 0x5A, bytes);
  EXPECT_EQ(buffer.data()[bytes - 1], 0x5A);
}

}  // namespace
