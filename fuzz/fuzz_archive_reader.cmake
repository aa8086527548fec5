# The decompression run on arbitrary archives and memory images.
torvik_add_fuzzer(fuzz_archive_reader ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_archive_reader.cpp LIBS untorvik32_core)
