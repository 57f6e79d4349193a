# Compiles SOURCE (trace_format_probe.cpp) once per case with CXX and the
# include folders INCLUDES (separated by "|"): case 0 must compile, and every other must fail
# with a format diagnostic (not some other error), so that a trace whose
# text disagrees with its values cannot build.
cmake_minimum_required(VERSION 3.22)
file(STRINGS ${SOURCE} cases REGEX "^#elif ZV_PROBE_CASE == [0-9]+$")
list(LENGTH cases last)
if(last EQUAL 0)
  message(FATAL_ERROR "${SOURCE} has no mismatched trace")
endif()
set(flags -std=c++17 -Wall -Wextra -Werror -fsyntax-only)
string(REPLACE "|" ";" includes "${INCLUDES}")
foreach(dir IN LISTS includes)
  list(APPEND flags -I${dir})
endforeach()
foreach(case RANGE 0 ${last})
  execute_process(COMMAND ${CXX} ${flags} -DZV_PROBE_CASE=${case} ${SOURCE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(case EQUAL 0)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the matching traces do not compile:\n${out}")
    endif()
  elseif(rc EQUAL 0)
    message(FATAL_ERROR "case ${case}: a trace whose text disagrees with its values compiled")
  elseif(NOT out MATCHES "\\[-Werror[=,](-W)?format")
    message(FATAL_ERROR "case ${case} failed, but not on its format:\n${out}")
  endif()
endforeach()
message(STATUS "${last} mismatched traces refused, the matching ones compiled")
