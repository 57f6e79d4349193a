// The public header alone, as a C++17 caller sees it.
#include <type_traits>

#include "zvutils.h"

static_assert(std::is_same<decltype(&zvLogInit), void (*)(int32_t)>::value, "C signature");
static_assert(std::is_standard_layout<RotateFrameDesc>::value, "plain C record");
