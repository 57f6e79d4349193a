# The platform seam: the Android log, system properties and the diagnostic
# service client, as imported or built targets:
#   zv::android_log   the real liblog (Debian's android-liblog on a host)
#   zv::properties    property_get
#   zv::diag          the diagnostic service client
find_package(Threads REQUIRED)

if(ANDROID)
  # Device build (NDK toolchain): the device's own libraries answer every
  # platform call. Untested here: no NDK on the build machines.
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)" AND NOT ANDROID_ABI STREQUAL "arm64-v8a")
    message(WARNING "zvutils targets AArch64 (ANDROID_ABI arm64-v8a); this is ${ANDROID_ABI}")
  endif()
  # The tests link recording stand-ins or the host adapters and need
  # GoogleTest: none of that exists for the device.
  if(ZV_BUILD_TESTS)
    message(FATAL_ERROR "device build: configure with -DZV_BUILD_TESTS=OFF (tests run on the host "
                        "and, cross-built, under qemu-user: see the aarch64 preset)")
  endif()
  find_library(ZV_ANDROID_LOG_LIB log REQUIRED)
  # Names (-l<name>) or full paths of the device's libraries, which the NDK
  # does not ship: point them at the vendor's copies to link.
  set(ZV_DEVICE_PROPERTIES_LIB "cutils" CACHE STRING "Device library providing property_get")
  set(ZV_DEVICE_DIAG_LIB "diag" CACHE STRING "Device diagnostic service client library")
  add_library(zv::android_log INTERFACE IMPORTED)
  set_target_properties(zv::android_log PROPERTIES INTERFACE_LINK_LIBRARIES ${ZV_ANDROID_LOG_LIB})
  add_library(zv::properties INTERFACE IMPORTED)
  set_target_properties(zv::properties PROPERTIES INTERFACE_LINK_LIBRARIES ${ZV_DEVICE_PROPERTIES_LIB})
  add_library(zv::diag INTERFACE IMPORTED)
  set_target_properties(zv::diag PROPERTIES INTERFACE_LINK_LIBRARIES ${ZV_DEVICE_DIAG_LIB})
else()
  # Debian installs liblog and its headers in an "android" subfolder.
  find_path(ZV_ANDROID_LOG_INCLUDE_DIR android/log.h PATH_SUFFIXES android REQUIRED)
  find_library(ZV_ANDROID_LOG_LIB NAMES log
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android PATH_SUFFIXES android
    NO_DEFAULT_PATH)
  if(NOT ZV_ANDROID_LOG_LIB)
    message(FATAL_ERROR "liblog not found: install android-liblog-dev")
  endif()
  get_filename_component(ZV_ANDROID_LOG_LIB_DIR ${ZV_ANDROID_LOG_LIB} DIRECTORY)
  add_library(zv::android_log UNKNOWN IMPORTED)
  set_target_properties(zv::android_log PROPERTIES
    IMPORTED_LOCATION ${ZV_ANDROID_LOG_LIB}
    INTERFACE_INCLUDE_DIRECTORIES ${ZV_ANDROID_LOG_INCLUDE_DIR})
  # liblog lives outside the loader's default path.
  list(APPEND CMAKE_INSTALL_RPATH ${ZV_ANDROID_LOG_LIB_DIR})
  add_subdirectory(${PROJECT_SOURCE_DIR}/platform ${PROJECT_BINARY_DIR}/platform)
endif()
