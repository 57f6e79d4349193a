// The rotation kernel levels of this build, by the names ZVUTILS_ISA takes,
// read from the library's own level list (its header only: a tool learns
// the names without a symbol of the library for them).
#ifndef ZV_TOOLS_COMMON_ROTATION_LEVELS_H
#define ZV_TOOLS_COMMON_ROTATION_LEVELS_H

#include <string>
#include <vector>

namespace zvtool {

// "c", then the processor family's levels, lowest first.
std::vector<std::string> RotationLevels();

// What to tell a user whose ZVUTILS_ISA (`value`, null when unset) names no
// level, which the library then ignores; empty when unset, empty or a level.
std::string IsaWarning(const char *value);

}  // namespace zvtool

#endif  // ZV_TOOLS_COMMON_ROTATION_LEVELS_H
