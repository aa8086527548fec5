# The Qt 6 desktop toolkit and the program Quenza with its install rules;
# included by quenza/CMakeLists.txt once Qt 6 Widgets is found.
add_library(quenza_qt STATIC
  ${CMAKE_CURRENT_LIST_DIR}/extractor_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_viewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modal_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_toolkit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_window.cpp)
target_link_libraries(quenza_qt PUBLIC quenza_app Qt6::Widgets)

# The libraries are found next to the program: build/lib in the build tree,
# ../lib once installed.
add_executable(Quenza ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(Quenza PRIVATE quenza_qt)
set_target_properties(Quenza PROPERTIES
  BUILD_RPATH ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}
  INSTALL_RPATH "${TORVIK_INSTALL_RPATH}")
add_dependencies(Quenza quenza_help)
if(TARGET torvik32 AND TARGET untorvik32)
  add_dependencies(Quenza torvik32 untorvik32)
endif()

# cmake --install: the program, its help pages, the desktop entry with its
# application/zip association, and the icon; the libraries it binds are
# installed with their own components.
install(TARGETS Quenza RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT quenza)
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/../help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quenza/help
  COMPONENT quenza)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../quenza.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT quenza)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../quenza.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT quenza)
