# One game second of 50 patients with 10 running actions each, counted down
# by their action managers' ticks on the game clock (the clock's own step,
# and the engine frame for reference), against a loop over copies of the
# same 500 actions calling OngoingUpdate and testing TimeLeft, in the same
# run. Run from the source root (the patient template reads its controller
# from assets/).
if(TARGET care)
  na_benchmark(bench_action_manager SOURCES ${CMAKE_CURRENT_LIST_DIR}/ActionManagerBench.cpp DEPS care hospital casedata baselib)
endif()
