# Any data file of the game read by its root element (the content author's
# check), and the queries of the case, state machine and scenario records.
na_fuzzer(fuzz_data_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataFilesFuzz.cpp DEPS casedata)
