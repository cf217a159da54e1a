# 100 spawns of the shipped case through the patient spawner's routine
# against the case copy alone, in the shipped hospital built by the headless
# player's library (built with the programs). Run from the source root.
if(TARGET notaufnahme_play)
  na_benchmark(bench_patient_spawn SOURCES ${CMAKE_CURRENT_LIST_DIR}/PatientSpawnBench.cpp DEPS notaufnahme_play)
endif()
