# One game second of 1, 50 and 500 patients playing the shipped case, waiting
# and in the middle of their course: total and per-patient cost. It plays
# the patients through the headless player's library (built with the
# programs).
if(TARGET notaufnahme_play)
  na_benchmark(bench_caseengine SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaseEngineBench.cpp DEPS notaufnahme_play)
endif()
