# `cmake --install`: the header, libzvutils.so, the host adapters (on a host
# build), a CMake package (find_package(zvutils CONFIG) gives zvutils::zvutils)
# and zvutils.pc. The tools install themselves from tools/.
include(CMakePackageConfigHelpers)

set(ZV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zvutils)

set(zv_installed_libraries zvutils)
if(TARGET zvprops_host)
  # The host adapters answer the platform calls of the installed library, so
  # they go with it; exported too, so the package names every library that
  # libzvutils.so needs at link time.
  list(APPEND zv_installed_libraries zvprops_host zvdiag_host)
endif()

install(TARGETS ${zv_installed_libraries} EXPORT zvutilsTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zvutils.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT zvutilsTargets NAMESPACE zvutils:: DESTINATION ${ZV_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zvutilsConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zvutilsConfig.cmake INSTALL_DESTINATION ${ZV_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zvutilsConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zvutilsConfig.cmake
  ${PROJECT_BINARY_DIR}/zvutilsConfigVersion.cmake DESTINATION ${ZV_INSTALL_CMAKEDIR})

# zvutils.pc names the prefix given to `cmake --install --prefix`, known only
# when installing: filled in twice, at configure time and at install time.
set(ZV_PC_PREFIX "@ZV_PC_PREFIX@")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zvutils.pc.in ${PROJECT_BINARY_DIR}/zvutils.pc.in @ONLY)
install(CODE "set(ZV_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/zvutils.pc.in\" \"${PROJECT_BINARY_DIR}/zvutils.pc\" @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/zvutils.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
