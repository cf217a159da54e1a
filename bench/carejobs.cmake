# 20 nurses of a staff pool carrying out 40 queued nurse actions at 20 beds
# (pool, treatment jobs, action managers) per 60 Hz frame, against the same
# nurses on bare ChainJobs of the same steps in the same run; the ratio is
# printed. Builds its scene with the care tests' scene support (GoogleTest
# fixtures used as plain scene builders). Run from the source root (the
# templates read their controllers from assets/).
if(TARGET care AND TARGET baselib_testing)
  find_package(GTest REQUIRED)
  na_benchmark(bench_care_jobs SOURCES ${CMAKE_CURRENT_LIST_DIR}/CareJobsBench.cpp
               DEPS care characters_content baselib_testing platform_engine_testing GTest::gtest)
endif()
