# Helpers that give every library, test suite, benchmark and fuzz target of
# the project the same shape.

# na_precompiled_headers()
# With NA_PCH on, makes the two shared precompiled headers: na_std_pch (the
# standard library, cmake/pch/NaStdPch.h) for libraries and benchmarks, and
# na_test_pch (that set plus GoogleTest and GoogleMock, NaTestPch.h) for the
# test programs. Each is compiled once per build and reused by every target
# of its kind, so all of them must see the same compile options: only
# defines the headers do not read (NA_SOURCE_ASSETS and the like) may differ.
# -Winvalid-pch under -Werror turns a header gcc cannot reuse into an error
# instead of a silent full parse.
function(na_precompiled_headers)
  if(NOT NA_PCH)
    return()
  endif()
  add_library(na_std_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/NaPchAnchor.cpp)
  target_precompile_headers(na_std_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/NaStdPch.h)
  if(NA_BUILD_TESTS)
    add_library(na_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/NaPchAnchor.cpp)
    target_link_libraries(na_test_pch PRIVATE GTest::gmock)
    target_precompile_headers(na_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/NaTestPch.h)
  endif()
endfunction()

# na_use_pch(<target> std|test)
function(na_use_pch target kind)
  if(NA_PCH)
    target_precompile_headers(${target} REUSE_FROM na_${kind}_pch)
  endif()
endfunction()

# na_library(<name> SOURCES ... [DEPS ...])
# One static library. Headers are included from the repository root
# ("platform/core/Log.h"), so the root is the public include directory.
function(na_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  na_use_pch(${name} std)
endfunction()

# na_tests(<name> LABEL <label> SOURCES ... [DEPS ...])
# One GoogleTest program per library; every test case becomes a CTest test
# carrying the library's label.
function(na_tests name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT NA_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} na_testmain GTest::gmock)
  na_use_pch(${name} test)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# na_benchmark(<name> SOURCES ... [DEPS ...])
function(na_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  na_use_pch(${name} std)
endfunction()

# na_fuzzer(<name> SOURCES ... [DEPS ...])
# A libFuzzer program; scripts/test runs each for a bounded time.
function(na_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY NA_FUZZERS ${name})
endfunction()
