#include "fakes/library_fixture.h"

namespace {

class ImageSendStatusTest : public LibraryTest {};

TEST_F(ImageSendStatusTest, ReadsBackWhatWasStoredThroughEitherPath) {
  EXPECT_EQ(getImageSendStatus(), 0);
  setImageSendStatus(7);
  EXPECT_EQ(getImageSendStatus(), 7);
  EXPECT_EQ(imagesSendState, 7);
  setImageSendStatus(INT32_MIN);
  EXPECT_EQ(getImageSendStatus(), INT32_MIN);
  imagesSendState = -3;  // callers may write the word directly
  EXPECT_EQ(getImageSendStatus(), -3);
}

}  // namespace
