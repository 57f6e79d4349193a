// The accessors are the exported word itself: what one stores, the other and
// the variable show, all 32 bits of it, before zvLogInit and with every trace
// on alike, and neither logs, sends or touches anything else.
#include "tests/fakes/library_fixture.h"

namespace {

class ImageSendStatusTest : public LibraryTest {};

TEST_F(ImageSendStatusTest, AccessorsReadAndWriteTheExportedWordWhole) {
  const int32_t values[] = {1, -1, INT32_MIN, INT32_MAX, 0x12345678, -0x789ABCDE, 0x00010000, 0};
  for (bool logging : {false, true}) {
    SCOPED_TRACE(logging ? "after zvLogInit, every trace on, mirrored" : "before zvLogInit");
    if (logging) StartLogging(0xFFFF, /*mirror=*/true);
    const uint16_t priority = logPriorityValue;
    for (int32_t v : values) {
      SCOPED_TRACE(v);
      setImageSendStatus(v);
      EXPECT_EQ(imagesSendState, v);
      EXPECT_EQ(getImageSendStatus(), v);
      imagesSendState = ~v;  // callers may write the word directly
      EXPECT_EQ(getImageSendStatus(), ~v);
    }
    EXPECT_TRUE(fake::DiagCalls().empty());
    EXPECT_TRUE(fake::LogLines().empty());
    EXPECT_EQ(logPriorityValue, priority);
    EXPECT_EQ(m_Qdn, 0u);
  }
}

}  // namespace
