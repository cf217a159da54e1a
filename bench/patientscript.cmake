# The patient's script functions against constant host functions of the same
# names (the shipped case's scripts, same run), and "FinishedActions" of 50
# actions against the array encoding of the same texts. It makes its patient
# in the shipped hospital through the headless player's library (built with
# the programs). Run from the source root.
if(TARGET notaufnahme_play)
  na_benchmark(bench_patient_script SOURCES ${CMAKE_CURRENT_LIST_DIR}/PatientScriptBench.cpp DEPS notaufnahme_play)
endif()
