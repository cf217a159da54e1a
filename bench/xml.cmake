na_benchmark(bench_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlBench.cpp DEPS platform_core)
