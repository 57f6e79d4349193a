# The header names the kernel levels a user may give ZVUTILS_ISA: every
# level of every family's list (x86/, arm/levels.h, whatever the build's
# family) must appear in its paragraph as `name`, so that a new level
# without its mention fails here.
#   cmake -DHEADER=zvutils.h -DLEVEL_LISTS="x86/levels.h;arm/levels.h" -P check_level_names.cmake
file(READ ${HEADER} header)
# The paragraph ends at the comment's next blank line.
string(REGEX MATCH "Kernel levels:([^\n]|\n \\* *[^ \n])*" paragraph "${header}")
if(NOT paragraph)
  message(FATAL_ERROR "${HEADER}: no paragraph \"Kernel levels:\"")
endif()
set(missing)
foreach(list IN LISTS LEVEL_LISTS)
  file(READ ${list} text)
  string(REGEX MATCH "#define ZV_ROTATION_LEVELS\\(X\\)([^\n]*\\\\\n)*[^\n]*" text "${text}")
  string(REGEX MATCHALL "X\\([A-Za-z0-9]+, *\"[a-z0-9]+\"" rows "${text}")
  if(NOT rows)
    message(FATAL_ERROR "${list}: no level rows")
  endif()
  foreach(row IN LISTS rows)
    string(REGEX REPLACE ".*\"([a-z0-9]+)\"" "\\1" name "${row}")
    string(FIND "${paragraph}" "`${name}`" at)
    if(at EQUAL -1)
      list(APPEND missing "${name} (${list})")
    endif()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "${HEADER}'s kernel levels do not name: ${missing}")
endif()
