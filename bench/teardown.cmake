# Tearing down 500 to 2,000 patients of the shipped case (the time per
# patient should not grow with their number), and removing keys from the
# saved-state dictionary against a bare hash map. Built with the programs;
# run from the source root.
if(TARGET notaufnahme_play)
  na_benchmark(bench_teardown SOURCES ${CMAKE_CURRENT_LIST_DIR}/TeardownBench.cpp DEPS notaufnahme_play)
endif()
