set(ZV_PLAYBACK_SYNC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_send_status.cpp)
