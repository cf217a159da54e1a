na_fuzzer(fuzz_catalogue_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogueXmlFuzz.cpp DEPS casedata)
na_fuzzer(fuzz_scenario_packs SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScenarioPackFuzz.cpp DEPS casedata)
