// Prints the rotation kernel level this process chose on its first rotation
// call (the processor's features under ZVUTILS_ISA), for the tests that run
// it on emulated processors and under a cap; or the build's level names.
//   rotation_level [EXPECTED]   exits 1 unless the level is EXPECTED
//   rotation_level --list       the build's levels, lowest first, one a line
#include <stdio.h>
#include <string.h>

#include "frame_rotation/dispatch.h"

int main(int argc, char **argv) {
  if (argc > 1 && strcmp(argv[1], "--list") == 0) {
    for (int k = 0; k < zv::rot::kMaxLevels; ++k) {
      printf("%s\n", zv::rot::LevelName(static_cast<zv::rot::Level>(k)));
    }
    return 0;
  }
  const char *chosen = zv::rot::LevelName(zv::rot::Active().level);
  printf("%s\n", chosen);
  if (argc > 1 && strcmp(argv[1], chosen) != 0) {
    fprintf(stderr, "rotation_level: chose %s, expected %s\n", chosen, argv[1]);
    return 1;
  }
  return 0;
}
