# One engine frame with many components and routines, against the bare cost
# of the same calls and coroutine resumes without the frame driver.
na_benchmark(bench_engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineBench.cpp DEPS platform_engine)
