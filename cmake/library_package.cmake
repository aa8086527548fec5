# How other programs find the installed libraries: a CMake package
# (find_package(torvik32 CONFIG) -> torvik::torvik32, torvik::untorvik32) and
# one pkg-config file per library, for any install prefix.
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

# pkg-config: the files are completed at install time, when the prefix is
# known (`cmake --install --prefix DIR`, or /usr in the Debian packages).
foreach(kind libdir includedir)
  string(TOUPPER ${kind} upper)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${upper}}")
    set(pc_${kind} "${CMAKE_INSTALL_${upper}}")
  else()
    set(pc_${kind} "\${prefix}/${CMAKE_INSTALL_${upper}}")
  endif()
endforeach()
set(pc_prefix "@CMAKE_INSTALL_PREFIX@")
set(pc_description_torvik32 "ZIP compression library: creates and updates archives")
set(pc_description_untorvik32 "ZIP decompression library: lists, tests and extracts archives")
foreach(pc_name torvik32 untorvik32)
  set(pc_description ${pc_description_${pc_name}})
  set(pc_staged ${CMAKE_BINARY_DIR}/package/${pc_name}.pc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/library.pc.in ${pc_staged}.in @ONLY)
  install(CODE "configure_file(\"${pc_staged}.in\" \"${pc_staged}\" @ONLY)" COMPONENT development)
  install(FILES ${pc_staged} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endforeach()
