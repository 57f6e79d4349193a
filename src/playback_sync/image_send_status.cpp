// The image-send status word: one 32-bit value, no lock, no meaning attached
// by the library.
#include "zvutils.h"

int32_t imagesSendState = 0;

extern "C" {

// Callers' threads read and write the word at any time. Relaxed atomic
// accesses keep each one a single untorn 32-bit load or store without
// ordering anything else (plain ldr/str on AArch64, plain mov on x86-64);
// the variable itself stays a plain int32_t, so the ABI is unchanged.
int32_t getImageSendStatus(void) { return __atomic_load_n(&imagesSendState, __ATOMIC_RELAXED); }

void setImageSendStatus(int32_t status) {
  __atomic_store_n(&imagesSendState, status, __ATOMIC_RELAXED);
}

}  // extern "C"
