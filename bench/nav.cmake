# Paths, builds, carving and 100 walking characters on the ten-room level,
# against bare Detour queries and bare path-corridor steps in the same run.
na_benchmark(bench_nav SOURCES ${CMAKE_CURRENT_LIST_DIR}/NavBench.cpp DEPS platform_nav)
