# Quenza's Qt toolkit under the offscreen platform, and the program that saves
# screenshots of the main window, the extraction dialog and the About window.
find_package(Qt6 COMPONENTS Widgets Test QUIET)
if(NOT Qt6_FOUND)
  return()
endif()

torvik_add_gtest(quenza_qt_test SOURCES qt_toolkit_test.cpp LIBS quenza_qt Qt6::Test)
target_include_directories(quenza_qt_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(quenza_qt_test PRIVATE QUENZA_FAKE_LIBRARY="$<TARGET_FILE:quenza_fake_libs>")
add_dependencies(quenza_qt_test quenza_fake_libs)

add_executable(quenza_screenshots screenshots.cpp)
target_link_libraries(quenza_screenshots PRIVATE quenza_qt quenza_headless Qt6::Test)
set_target_properties(quenza_screenshots PROPERTIES BUILD_RPATH ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
add_dependencies(quenza_screenshots quenza_help)
if(TARGET torvik32 AND TARGET untorvik32)
  add_dependencies(quenza_screenshots torvik32 untorvik32)
endif()
add_test(NAME quenza_screenshots COMMAND quenza_screenshots ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(quenza_screenshots PROPERTIES
  LABELS quick
  SKIP_RETURN_CODE 77
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
