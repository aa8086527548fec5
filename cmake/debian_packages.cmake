# Debian packages of the install components, made offline by `cpack -G DEB`
# in the build folder: one package per library (the stub library goes with
# the compression library), the development files, the commands, and Quenza.
# Run-time dependencies come from dpkg-shlibdeps; the packages' dependencies
# on each other from the components'.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvik)
set(CPACK_PACKAGE_VENDOR "Torvik")
set(CPACK_PACKAGE_CONTACT "Torvik maintainers <maintainers@torvik.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Installed with DESTDIR, so that the install prefix is /usr itself (the
# pkg-config files are completed with it).
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries, which the commands need, are in another package: found
# in the build tree, their packages named by the component dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The library packages declare their shared libraries (shlibs) and run
# ldconfig when installed.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_TORVIK32_PACKAGE_NAME libtorvik32-0)
set(CPACK_DEBIAN_TORVIK32_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_UNTORVIK32_PACKAGE_NAME libuntorvik32-0)
set(CPACK_DEBIAN_UNTORVIK32_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtorvik-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_COMMANDS_PACKAGE_NAME torvik)
set(CPACK_DEBIAN_QUENZA_PACKAGE_NAME quenza)

set(CPACK_COMPONENTS_ALL torvik32 untorvik32 development commands)
if(TARGET Quenza)
  list(APPEND CPACK_COMPONENTS_ALL quenza)
endif()

include(CPack)

cpack_add_component(torvik32 DISPLAY_NAME "torvik32 library"
  DESCRIPTION "ZIP compression library\nCreates and updates ZIP archives (stored or deflated, optionally encrypted, spanned or self-extracting) through a flat C API. Includes the self-extractor stub library libtorsfx32.so.")
cpack_add_component(untorvik32 DISPLAY_NAME "untorvik32 library"
  DESCRIPTION "ZIP decompression library\nLists, tests and extracts ZIP archives (stored, deflated, shrunk, imploded, encrypted, spanned) through a flat C API.")
cpack_add_component(development DISPLAY_NAME "Development files" DEPENDS torvik32 untorvik32
  DESCRIPTION "Development files of the torvik32 and untorvik32 ZIP libraries\nThe C headers torvik32.h, untorvik32.h and torvik_common.h, the .so links, the CMake package torvik32 (find_package(torvik32 CONFIG)) and the pkg-config files torvik32.pc and untorvik32.pc.")
cpack_add_component(commands DISPLAY_NAME "Commands" DEPENDS torvik32 untorvik32
  DESCRIPTION "ZIP archive commands torvik and untorvik\ntorvik creates, updates, lists and deletes from ZIP archives; untorvik lists, tests and extracts them.")
if(TARGET Quenza)
  # Quenza binds the libraries by name at run time, which dpkg-shlibdeps
  # cannot see: the component dependency names them.
  cpack_add_component(quenza DISPLAY_NAME "Quenza" DEPENDS torvik32 untorvik32
    DESCRIPTION "Quenza, a desktop ZIP archive manager\nOpens, creates and changes ZIP archives and extracts them, on the torvik32 and untorvik32 libraries.")
endif()
