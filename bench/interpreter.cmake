# The QSL interpreter (countdown condition, variable read, host call, text
# template) against Lua 5.4 doing the same work, and the heap allocations of
# each run.
na_benchmark(bench_interpreter SOURCES ${CMAKE_CURRENT_LIST_DIR}/InterpreterBench.cpp DEPS qsl PkgConfig::LUA54)
