set(ZV_LOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lifecycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bounded_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/call_id.cpp)
