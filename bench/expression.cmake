# The expression language against Lua 5.4 on the same expressions.
na_benchmark(bench_expression SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExpressionBench.cpp DEPS qsl PkgConfig::LUA54)
