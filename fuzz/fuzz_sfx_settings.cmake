# The reader of a self-extractor's settings block on arbitrary file tails.
torvik_add_fuzzer(fuzz_sfx_settings ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_sfx_settings.cpp LIBS common)
