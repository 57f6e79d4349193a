// The image-send status word: one plain 32-bit value, no lock, no meaning
// attached by the library.
#include "zvutils.h"

int32_t imagesSendState = 0;

extern "C" {

int32_t getImageSendStatus(void) { return imagesSendState; }

void setImageSendStatus(int32_t status) { imagesSendState = status; }

}  // extern "C"
