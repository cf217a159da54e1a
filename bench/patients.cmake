# One game second of 50 patients lying in their beds (their case engines on
# the game clock, the vital-sign drift, the mood and the engine frame that
# carries them) against the same 50 case engines updated bare in the same
# run. Run from the source root (the patient template reads its controller
# from assets/).
na_benchmark(bench_patients SOURCES ${CMAKE_CURRENT_LIST_DIR}/PatientsBench.cpp DEPS hospital)
