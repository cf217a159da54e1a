# Save games read as ".ksg" text and as ".kxg" Base64 from any bytes, seeded
# with a small save in both forms.
na_fuzzer(fuzz_save_game SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveGameFuzz.cpp DEPS baselib)
