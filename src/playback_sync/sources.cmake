set(ZV_PLAYBACK_SYNC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/deadline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_semaphore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timed_locks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_timing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_send_status.cpp)
