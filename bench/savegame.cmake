# The save game of a 10,000-component ward against the XML serializer plus
# zlib alone on the same record.
na_benchmark(bench_savegame SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveGameBench.cpp DEPS baselib)
