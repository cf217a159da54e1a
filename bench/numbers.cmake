na_benchmark(bench_numbers SOURCES ${CMAKE_CURRENT_LIST_DIR}/NumbersBench.cpp DEPS platform_core)
