set(ZV_QUALITY_DECIDER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/playback_decider.cpp)

# The figure's float steps must each round on their own: no fused
# multiply-add, which GCC contracts by default on AArch64 (and clang within an
# expression). The decider is a handful of operations, so nothing is lost.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/playback_decider.cpp
  PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
