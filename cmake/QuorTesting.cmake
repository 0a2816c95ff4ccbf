# One GoogleTest program per subsystem. Every test case runs as its own
# process (PRE_TEST discovery), and tests/support/TestMain gives each process
# its own C: drive, configuration file and log collector port, so ctest -j is
# safe. Each program also runs once whole, as <program>.whole (label
# "whole"; ctest -LE whole leaves them out): its tests must not lean on
# having a process each (tests/support/FreshProcess.h).
find_package(GTest REQUIRED)
include(GoogleTest)

# Discovery runs each program once when CTest starts. Under an emulator (the
# Windows build runs the programs under Wine) a start costs far more, and
# more again on a small or loaded machine: tools/windows/build.sh sets the
# limit from the machine's cores.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(QUOR_DEFAULT_DISCOVERY_TIMEOUT 300)
else()
  set(QUOR_DEFAULT_DISCOVERY_TIMEOUT 60)
endif()
set(QUOR_TEST_DISCOVERY_TIMEOUT ${QUOR_DEFAULT_DISCOVERY_TIMEOUT} CACHE STRING
    "Seconds a test program may take to list its tests")

# A whole program runs all its tests one after another.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(QUOR_WHOLE_TEST_TIMEOUT 1800)
else()
  set(QUOR_WHOLE_TEST_TIMEOUT 900)
endif()

function(quor_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE quor_test_support quor_warnings quor_sanitize ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${QUOR_TEST_DISCOVERY_TIMEOUT}
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QUOR_BUILD_DIR=${CMAKE_BINARY_DIR}")
  add_test(NAME ${name}.whole COMMAND ${name})
  set_tests_properties(${name}.whole PROPERTIES TIMEOUT ${QUOR_WHOLE_TEST_TIMEOUT} LABELS whole
    ENVIRONMENT "QUOR_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
