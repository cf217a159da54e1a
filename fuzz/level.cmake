na_fuzzer(fuzz_hospital_level SOURCES ${CMAKE_CURRENT_LIST_DIR}/HospitalLevelFuzz.cpp DEPS hospital)
