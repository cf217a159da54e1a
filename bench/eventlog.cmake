# A patient's runtime event log: its exact-class queries over 1,000 mixed
# records against a hand loop doing the same tests.
na_benchmark(bench_eventlog SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventLogBench.cpp DEPS hospital)
