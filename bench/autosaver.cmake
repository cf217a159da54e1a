# The reflection saver against the XML object serializer on the same members.
na_benchmark(bench_autosaver SOURCES ${CMAKE_CURRENT_LIST_DIR}/AutoSaverBench.cpp DEPS baselib)
