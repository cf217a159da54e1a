# 100 visitors of the crowd idling at fixtures' idle places of the ten-room
# level (choosing their places through the idle-place registry) per 60 Hz
# frame, against the same characters on bare IdleJobs at places of the same
# tags in the same run; the ratio is printed. Run from the source root (it
# reads the shipped controller and colour asset from assets/).
na_benchmark(bench_crowd SOURCES ${CMAKE_CURRENT_LIST_DIR}/CrowdBench.cpp DEPS hospital characters_content baselib)
