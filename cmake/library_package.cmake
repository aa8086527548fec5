# How other programs find the installed libraries: a CMake package
# (find_package(torvik32 CONFIG) -> torvik::torvik32, torvik::untorvik32) and
# one pkg-config file per library. Both are found relative to where they are
# installed, so the installed tree may live under any prefix.
include(CMakePackageConfigHelpers)

set(torvik32_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/torvik32)
install(EXPORT torvik32_targets NAMESPACE torvik:: FILE torvik32Targets.cmake
  DESTINATION ${torvik32_config_dir} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/torvik32Config.cmake.in
  ${CMAKE_BINARY_DIR}/package/torvik32Config.cmake INSTALL_DESTINATION ${torvik32_config_dir})
# 0.x versions: a new minor version may change the API.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/torvik32ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/torvik32Config.cmake
  ${CMAKE_BINARY_DIR}/package/torvik32ConfigVersion.cmake
  DESTINATION ${torvik32_config_dir} COMPONENT development)

# pkg-config: paths relative to the .pc file's own folder unless the install
# folders were given as absolute paths.
file(RELATIVE_PATH pc_prefix_from_pcfiledir ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_prefix_from_pcfiledir "${pc_prefix_from_pcfiledir}")
foreach(kind libdir includedir)
  string(TOUPPER ${kind} upper)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${upper}}")
    set(pc_${kind} "${CMAKE_INSTALL_${upper}}")
  else()
    set(pc_${kind} "\${prefix}/${CMAKE_INSTALL_${upper}}")
  endif()
endforeach()
set(pc_description_torvik32 "ZIP compression library: creates and updates archives")
set(pc_description_untorvik32 "ZIP decompression library: lists, tests and extracts archives")
foreach(pc_name torvik32 untorvik32)
  set(pc_description ${pc_description_${pc_name}})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/library.pc.in ${CMAKE_BINARY_DIR}/package/${pc_name}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/${pc_name}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endforeach()
