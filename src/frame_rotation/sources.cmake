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

# The kernels of the target's processor family, from its folder (x86/,
# arm/; generic/ has none): its processor test, level list and level files.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(ZV_ROTATION_ARCH x86)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(ZV_ROTATION_ARCH arm)
else()
  set(ZV_ROTATION_ARCH generic)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/${ZV_ROTATION_ARCH}/sources.cmake)
