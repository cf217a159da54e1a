# Decoding case archives (the shipped case and a generated large one with
# pictures) against zlib's bare inflate of the same entries.
na_benchmark(bench_case_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaseArchiveBench.cpp DEPS content_archive ZLIB::ZLIB)
target_compile_definitions(bench_case_archive PRIVATE NA_SOURCE_ASSETS="${NA_SOURCE_ASSETS}")
