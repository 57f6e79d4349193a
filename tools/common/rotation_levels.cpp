#include "common/rotation_levels.h"

#include "frame_rotation/dispatch.h"

namespace zvtool {

std::vector<std::string> RotationLevels() {
  // The library spells its reference level "c" beside the list's rows
  // (dispatch.cpp); tests/tools/common holds the two together through
  // zvlevel --list, which asks the library's own code.
#define ZV_LEVEL_NAME(name, text, needs) text,
  return {"c", ZV_ROTATION_LEVELS(ZV_LEVEL_NAME)};
#undef ZV_LEVEL_NAME
}

std::string IsaWarning(const char *value) {
  if (value == nullptr || *value == '\0') return "";
  const std::vector<std::string> levels = RotationLevels();
  std::string names;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] == value) return "";
    if (i > 0) names += i + 1 == levels.size() ? " or " : ", ";
    names += levels[i];
  }
  return "ZVUTILS_ISA=" + std::string(value) + " names no rotation level (" + names +
         "); it is ignored and the processor's highest level runs";
}

}  // namespace zvtool
