# A tool's man page names every long option that its --help names.
#   TOOL, EMULATOR (optional), MAN: the page's source
execute_process(COMMAND ${EMULATOR} ${TOOL} --help RESULT_VARIABLE rc OUTPUT_VARIABLE help)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help failed: ${rc}")
endif()
file(READ ${MAN} page)
# troff writes a hyphen of an option as \-.
string(REPLACE "\\-" "-" page "${page}")
string(REGEX MATCHALL "--[a-z][a-z0-9-]*" options "${help}")
list(REMOVE_DUPLICATES options)
set(missing)
foreach(option IN LISTS options)
  # The whole option, not the start of a longer one.
  if(NOT page MATCHES "${option}([^a-z0-9-]|$)")
    list(APPEND missing ${option})
  endif()
endforeach()
list(LENGTH options count)
# Every tool has --help and --version and at least one option of its own:
# fewer means --help was not read.
if(missing OR count LESS 3)
  message(FATAL_ERROR "${MAN} lacks ${missing} (of ${count} options in --help)")
endif()
