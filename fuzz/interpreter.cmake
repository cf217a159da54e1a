# The QSL compiler (block cutter, statement splitter) and the value,
# dictionary and reference codecs on any text.
na_fuzzer(fuzz_qsl_compiler SOURCES ${CMAKE_CURRENT_LIST_DIR}/QslCompilerFuzz.cpp DEPS qsl)
na_fuzzer(fuzz_qsl_codecs SOURCES ${CMAKE_CURRENT_LIST_DIR}/QslCodecsFuzz.cpp DEPS qsl)
