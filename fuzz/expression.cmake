# The expression language: lexer, parser and evaluator on any text.
na_fuzzer(fuzz_expression SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExpressionFuzz.cpp DEPS qsl)
