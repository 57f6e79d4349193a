set(ZV_FRAME_ROTATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/rotate_ref.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transpose_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernels_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/luma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chroma.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver.cpp)
