# The QSL interpreter (countdown condition, variable read, host call, text
# template) against Lua 5.4 doing the same work, and the heap allocations of
# each run.
na_benchmark(bench_interpreter SOURCES ${CMAKE_CURRENT_LIST_DIR}/InterpreterBench.cpp DEPS qsl PkgConfig::LUA54)
# The heap that a patient's interpreter holds against a bare interpreter's
# (made, and after the kinds of script a case runs). It makes its patient
# in the shipped hospital through the headless player's library (built
# with the programs). Run from the source root.
if(TARGET notaufnahme_play)
  na_benchmark(bench_script_memory SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptMemoryBench.cpp DEPS notaufnahme_play)
endif()
