# One game second of the running shipped scenario with 10 patients lying in
# beds of the shipped level (as many as it has bed spots) against their case
# engines updated bare in the same run, and the wall time of one default scenario run. Built with the
# programs (the scenario run's library). Run from the source root.
if(TARGET notaufnahme_scenario)
  na_benchmark(bench_scenario SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScenarioBench.cpp DEPS notaufnahme_scenario)
endif()
