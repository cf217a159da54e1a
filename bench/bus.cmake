# The event bus's dispatch to 1,000 listeners against direct calls.
na_benchmark(bench_bus SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventBusBench.cpp DEPS baselib)
