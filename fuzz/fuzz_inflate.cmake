# Inflate on arbitrary bytes, checked against zlib's raw inflate. The inflate
# sources are compiled into the target itself so that libFuzzer sees their
# coverage.
find_package(ZLIB REQUIRED)
torvik_add_fuzzer(fuzz_inflate ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_inflate.cpp LIBS ZLIB::ZLIB)
foreach(target fuzz_inflate fuzz_inflate_replay)
  if(TARGET ${target})
    target_sources(${target} PRIVATE
      ${CMAKE_SOURCE_DIR}/untorvik32/src/methods/inflate.cpp
      ${CMAKE_SOURCE_DIR}/untorvik32/src/methods/inflate_tables.cpp)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/untorvik32/src
      ${CMAKE_SOURCE_DIR}/untorvik32/include ${CMAKE_SOURCE_DIR}/common/public)
  endif()
endforeach()
