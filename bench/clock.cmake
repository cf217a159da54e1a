# The game clock's cost per timer and game second against bare callbacks.
na_benchmark(bench_clock SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClockBench.cpp DEPS baselib)
