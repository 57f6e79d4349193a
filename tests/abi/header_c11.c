/* The public header alone, as a C11 caller sees it. */
#include "zvutils.h"

_Static_assert(sizeof logPriorityValue == 2, "unsigned 16-bit");
_Static_assert(sizeof adbLogPropertyValue == 2, "unsigned 16-bit");
_Static_assert(sizeof bInit_Success == 1, "unsigned 8-bit");
_Static_assert(sizeof enableFileLogging == 92, "92 bytes");
_Static_assert(sizeof imagesSendState == 4, "32-bit");
_Static_assert(sizeof m_Qdn == 4 && sizeof m_Tqd == 4 && sizeof m_Alpha == 4, "32-bit");
