# The Deflate encoder on arbitrary input at every level, its output inflated by
# zlib and compared, and compressed twice for identical bytes. The encoder's
# sources are compiled into the target so that libFuzzer sees their coverage.
find_package(ZLIB REQUIRED)
torvik_add_fuzzer(fuzz_deflate_round_trip ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_deflate_round_trip.cpp LIBS ZLIB::ZLIB)
foreach(target fuzz_deflate_round_trip fuzz_deflate_round_trip_replay)
  if(TARGET ${target})
    target_sources(${target} PRIVATE
      ${CMAKE_SOURCE_DIR}/torvik32/src/bit_writer.cpp
      ${CMAKE_SOURCE_DIR}/torvik32/src/block_coder.cpp
      ${CMAKE_SOURCE_DIR}/torvik32/src/deflate_encoder.cpp
      ${CMAKE_SOURCE_DIR}/torvik32/src/match_finder.cpp
      ${CMAKE_SOURCE_DIR}/torvik32/src/text_detection.cpp)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/torvik32/src)
  endif()
endforeach()
