/*
 * Prints a failed check's text to stderr, then aborts.
 */
#include <stdio.h>
#include <stdlib.h>

#include "fuzz_input.h"

namespace zv_fuzz {
void Fail(const char *what) {
  // Passed as an argument because condition text may contain '%'.
  fprintf(stderr, "%s\n", what);
  abort();
}
}  // namespace zv_fuzz
