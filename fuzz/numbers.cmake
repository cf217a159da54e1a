na_fuzzer(fuzz_number_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/NumberTextFuzz.cpp DEPS platform_core)
