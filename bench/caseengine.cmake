# 1 to 5000 patients playing the shipped case, waiting and in the middle of
# their course, over the same window of game seconds: cost per game second,
# per patient and heap per patient. It plays
# the patients through the headless player's library (built with the
# programs).
if(TARGET notaufnahme_play)
  na_benchmark(bench_caseengine SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaseEngineBench.cpp DEPS notaufnahme_play)
endif()
