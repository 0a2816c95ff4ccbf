# One GoogleTest program per subsystem. Every test case runs as its own
# process (PRE_TEST discovery), and tests/support/TestMain gives each process
# its own C: drive, configuration file and log collector port, so ctest -j is
# safe.
find_package(GTest REQUIRED)
include(GoogleTest)

function(quor_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE quor_test_support quor_warnings quor_sanitize ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QUOR_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
