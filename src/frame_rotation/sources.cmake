set(ZV_FRAME_ROTATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/rotate_ref.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isa_c.cpp
  ${CMAKE_CURRENT_LIST_DIR}/luma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chroma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver.cpp)

# zv_rotation_level(FILE [FLAGS...]): one kernel level's file, built with
# that level's code-generation flags; only the dispatch calls into it, after
# the processor reported what the level needs.
function(zv_rotation_level file)
  list(APPEND ZV_FRAME_ROTATION_SOURCES ${file})
  set(ZV_FRAME_ROTATION_SOURCES ${ZV_FRAME_ROTATION_SOURCES} PARENT_SCOPE)
  if(ARGN)
    set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS "${ARGN}")
  endif()
endfunction()

# The processor family whose kernels the build has, decided here only: its
# folder (x86/, arm/; generic/ has none) gives the processor test, the level
# list and the level files. generic builds level c alone, on any processor.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(zv_rotation_arch_target x86)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(zv_rotation_arch_target arm)
else()
  set(zv_rotation_arch_target generic)
endif()
set(ZV_ROTATION_ARCH ${zv_rotation_arch_target} CACHE STRING
  "Rotation kernels: x86, arm or generic (level c only); default from CMAKE_SYSTEM_PROCESSOR")
set_property(CACHE ZV_ROTATION_ARCH PROPERTY STRINGS x86 arm generic)
if(NOT ZV_ROTATION_ARCH STREQUAL "generic" AND NOT ZV_ROTATION_ARCH STREQUAL zv_rotation_arch_target)
  message(FATAL_ERROR "ZV_ROTATION_ARCH=${ZV_ROTATION_ARCH}: the target processor is "
    "${CMAKE_SYSTEM_PROCESSOR}, whose family is ${zv_rotation_arch_target} (or generic)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/${ZV_ROTATION_ARCH}/sources.cmake)
# The family's level list, the one header dispatch.h takes the levels from;
# the tests read its names too.
set(ZV_ROTATION_LEVELS_FILE ${CMAKE_CURRENT_LIST_DIR}/${ZV_ROTATION_ARCH}/levels.h)
set(ZV_ROTATION_DEFINITIONS "ZV_ROTATION_LEVELS_H=\"frame_rotation/${ZV_ROTATION_ARCH}/levels.h\"")
