# Any other processor family: level c only.
list(APPEND ZV_FRAME_ROTATION_SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpu_features.cpp)
