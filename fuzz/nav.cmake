na_fuzzer(fuzz_nav_obj SOURCES ${CMAKE_CURRENT_LIST_DIR}/NavObjFuzz.cpp DEPS platform_nav)
na_fuzzer(fuzz_animator_controller SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimatorControllerFuzz.cpp DEPS platform_engine)
