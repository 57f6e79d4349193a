# x86-64: the processor test and the levels of x86/levels.h, each built
# with its own code-generation flags.
list(APPEND ZV_FRAME_ROTATION_SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpu_features.cpp)
zv_rotation_level(${CMAKE_CURRENT_LIST_DIR}/isa_sse2.cpp)
zv_rotation_level(${CMAKE_CURRENT_LIST_DIR}/isa_ssse3.cpp -mssse3)
zv_rotation_level(${CMAKE_CURRENT_LIST_DIR}/isa_avx2.cpp -mavx2)
zv_rotation_level(${CMAKE_CURRENT_LIST_DIR}/isa_avx512.cpp -mavx2 -mavx512f -mavx512bw)
