# A condition of the shipped scenario ("Patients()" with Patient($0) and two
# property reads) over the global interpreter's host bindings and 20 real
# patients, against the same condition over constant host functions in the
# same run. Run from the source root (the patient template reads its
# controller from assets/).
na_benchmark(bench_script_host SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptHostBench.cpp DEPS hospital)
