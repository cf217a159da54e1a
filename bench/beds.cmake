# The free-bed search of spawn requests over the registered beds (200 beds in
# 50 treatment rooms, and 50 beds to show the cost per bed stays flat)
# against a hand loop over a vector of the same beds with the same tests.
na_benchmark(bench_beds SOURCES ${CMAKE_CURRENT_LIST_DIR}/BedsBench.cpp DEPS hospital)
