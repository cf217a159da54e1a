na_benchmark(bench_gamecore SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameCoreBench.cpp DEPS game game_evaluation pugixml::pugixml)
