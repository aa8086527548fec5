# The compression library's reader of an existing archive (and the copy of its
# kept entries) on arbitrary bytes.
torvik_add_fuzzer(fuzz_existing_archive ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_existing_archive.cpp LIBS torvik32_core)
foreach(target fuzz_existing_archive fuzz_existing_archive_replay)
  if(TARGET ${target})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../torvik32/src)
  endif()
endforeach()
