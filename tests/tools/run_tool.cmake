# Runs one tool invocation and checks its exit status, stdout and stderr.
#   TOOL            the program
#   EMULATOR        command that starts it, if any (a cross build's emulator)
#   ARGS            its arguments, separated by '|'
#   STDIN           file fed to stdin (default: none)
#   WORKDIR         working directory (default: the current one)
#   STDOUT_TO       send stdout to this file instead of capturing it
#   EXPECT_RC       required exit status (default 0)
#   STDOUT_FILE     stdout must equal this file's contents, or
#   STDOUT_REGEX    stdout must match this regular expression
#   STDERR_FILE     stderr must equal this file's contents, or
#   STDERR_REGEX    stderr must match this regular expression; with neither,
#                   stderr must be empty
string(REPLACE "|" ";" args "${ARGS}")
set(input_opt)
if(DEFINED STDIN)
  set(input_opt INPUT_FILE ${STDIN})
endif()
set(output_opt OUTPUT_VARIABLE out)
if(DEFINED STDOUT_TO)
  set(output_opt OUTPUT_FILE ${STDOUT_TO})
  set(out "")
endif()
if(NOT DEFINED WORKDIR)
  set(WORKDIR .)
endif()
if(NOT DEFINED EXPECT_RC)
  set(EXPECT_RC 0)
endif()
execute_process(COMMAND ${EMULATOR} ${TOOL} ${args} ${input_opt} WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE rc ${output_opt} ERROR_VARIABLE err)

set(failures)
if(NOT rc STREQUAL EXPECT_RC)
  string(APPEND failures "exit status ${rc}, expected ${EXPECT_RC}\n")
endif()
# Checks one captured stream against <NAME>_FILE or <NAME>_REGEX; with
# neither, an empty stream is required where `empty_required` is set.
function(check_stream name text empty_required)
  string(TOLOWER ${name} label)
  if(DEFINED ${name}_FILE)
    file(READ ${${name}_FILE} want)
    if(NOT text STREQUAL want)
      string(APPEND failures "${label} differs from ${${name}_FILE}\n")
    endif()
  elseif(DEFINED ${name}_REGEX)
    if(NOT text MATCHES "${${name}_REGEX}")
      string(APPEND failures "${label} does not match ${${name}_REGEX}\n")
    endif()
  elseif(empty_required AND NOT text STREQUAL "")
    string(APPEND failures "${label} is not empty\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
check_stream(STDOUT "${out}" FALSE)
check_stream(STDERR "${err}" TRUE)

if(failures)
  message(FATAL_ERROR "${TOOL} ${args}\n${failures}--- stdout:\n${out}--- stderr:\n${err}")
endif()
