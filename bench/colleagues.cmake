# (1) 5 colleague doctors, the janitor and 10 nurses among 40 bedded patients
# (patient search, visits, the case solver's steps, trips to examination
# rooms, the janitor's repairs) per 60 Hz frame, against the same characters
# on bare ChainJobs of the same steps in the same run; (2) Doctor::FindAPatient
# over 50 patients against a hand loop of the same tests. The ratios are
# printed. Builds its scenes with the care tests' scene support (GoogleTest
# fixtures used as plain scene builders). Run from the source root (the
# templates read their controllers from assets/).
if(TARGET care AND TARGET baselib_testing)
  find_package(GTest REQUIRED)
  na_benchmark(bench_colleagues SOURCES ${CMAKE_CURRENT_LIST_DIR}/ColleaguesBench.cpp
               DEPS care characters_content baselib_testing platform_engine_testing GTest::gtest)
endif()
