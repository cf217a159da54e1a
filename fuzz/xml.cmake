na_fuzzer(fuzz_xml_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlReaderFuzz.cpp DEPS platform_core)
