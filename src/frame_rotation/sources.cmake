set(ZV_FRAME_ROTATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/rotate_ref.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isa_c.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isa_sse2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isa_ssse3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isa_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isa_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/luma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chroma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver.cpp)

# Each level's file carries that level's code-generation flags; only the
# dispatch calls into it, after the processor reported the level.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/isa_ssse3.cpp
    PROPERTIES COMPILE_OPTIONS "-mssse3")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/isa_avx2.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx2")
endif()
