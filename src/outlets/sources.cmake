set(ZV_OUTLETS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/android_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diag_service.cpp)
