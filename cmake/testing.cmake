# Helpers shared by every test, fuzz and benchmark list file.
find_package(GTest REQUIRED)
include(GoogleTest)

# torvik_add_gtest(NAME SOURCES ... LIBS ... [LABELS ...] [RESOURCE_LOCK name])
# One GoogleTest program; every test case becomes a CTest test. Cases that
# hold the same RESOURCE_LOCK never run at the same time.
function(torvik_add_gtest name)
  cmake_parse_arguments(T "" "RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TORVIK_CORPUS_DIR="${TORVIK_CORPUS_DIR}"
    TORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TORVIK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(labels quick)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  list(GET labels 0 first_label)
  set(properties LABELS ${first_label})
  if(T_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  # A list of labels does not survive the way into the discovered tests: a
  # second file, read by CTest after theirs, gives them all.
  list(LENGTH labels label_count)
  if(label_count GREATER 1)
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${label_file}
      "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
  endif()
endfunction()

# torvik_add_fuzzer(NAME SOURCE LIBS ...)
# With TORVIK_FUZZ a libFuzzer target that CTest runs briefly from its corpus
# (fuzz/corpus/NAME); otherwise a replay program that CTest runs over that
# corpus, so every input once found stays a regression test.
function(torvik_add_fuzzer name source)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  if(TORVIK_FUZZ)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-work/${name})
    add_test(NAME ${name}.brief
      COMMAND ${name} -max_total_time=20 -rss_limit_mb=2048 -timeout=10
              ${CMAKE_BINARY_DIR}/fuzz-work/${name} ${corpus})
    set_tests_properties(${name}.brief PROPERTIES LABELS fuzz)
  else()
    add_executable(${name}_replay ${source} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    add_test(NAME ${name}.replay COMMAND ${name}_replay ${corpus})
    set_tests_properties(${name}.replay PROPERTIES LABELS quick)
  endif()
endfunction()
