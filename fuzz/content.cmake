# The case archive reader and the author's archive check on any bytes,
# seeded with the shipped case archive.
na_fuzzer(fuzz_case_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaseArchiveFuzz.cpp DEPS content_archive)
