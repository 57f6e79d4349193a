# Every text that lists the kernel levels a user may give ZVUTILS_ISA names
# every level of every family's list (x86/, arm/levels.h, whatever the
# build's family), so that a new level without its mention fails here.
#   cmake -DLEVEL_LISTS="x86/levels.h;arm/levels.h"
#         -DPASSAGES="file|first words;..." -P level_names.cmake
# A passage runs from its first words to the next blank line (in a comment,
# a line of only "*").
set(names)
foreach(list IN LISTS LEVEL_LISTS)
  file(READ ${list} text)
  # The rows of the macro itself, not the examples in its comments.
  string(REGEX MATCH "#define ZV_ROTATION_LEVELS\\(X\\)([^\n]*\\\\\n)*[^\n]*" text "${text}")
  string(REGEX MATCHALL "X\\([A-Za-z0-9]+, *\"[a-z0-9]+\"" rows "${text}")
  if(NOT rows)
    message(FATAL_ERROR "${list}: no level rows")
  endif()
  foreach(row IN LISTS rows)
    string(REGEX REPLACE ".*\"([a-z0-9]+)\"" "\\1" name "${row}")
    list(APPEND names ${name})
  endforeach()
endforeach()
set(missing)
foreach(passage IN LISTS PASSAGES)
  string(REPLACE "|" ";" parts "${passage}")
  list(GET parts 0 file)
  list(GET parts 1 start)
  file(READ ${file} text)
  string(FIND "${text}" "${start}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file}: no passage beginning \"${start}\"")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  string(REGEX MATCH "([^\n]|\n[ *]*[^ *\n])*" text "${text}")
  foreach(name IN LISTS names)
    string(FIND "${text}" "`${name}`" found)
    if(found EQUAL -1)
      list(APPEND missing "${name} (${file})")
    endif()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "level lists that do not name a level: ${missing}")
endif()
