# unshrink_entry on arbitrary bytes, and round trips through the test shrinker.
torvik_add_fuzzer(fuzz_unshrink ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_unshrink.cpp LIBS untorvik32_core legacy_encoders)
