set(ZV_DIAGLOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/diag_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diag_service.cpp)
