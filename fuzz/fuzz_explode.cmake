# explode_entry on arbitrary bytes with any flags and claimed size, and round
# trips through the test imploder.
torvik_add_fuzzer(fuzz_explode ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_explode.cpp LIBS untorvik32_core legacy_encoders)
