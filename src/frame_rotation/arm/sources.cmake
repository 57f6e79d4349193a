# AArch64: the processor test and the levels of arm/levels.h, each built
# with its own code-generation flags.
list(APPEND ZV_FRAME_ROTATION_SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpu_features.cpp)
zv_rotation_level(${CMAKE_CURRENT_LIST_DIR}/isa_neon.cpp)
