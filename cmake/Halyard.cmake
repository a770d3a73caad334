# Helpers that keep every library and test executable built the same way.
#
#   halyard_library(core DEPS Threads::Threads)
#     builds lib/<folder>/*.cpp into the static library halyard_<name>; its public include root is
#     lib/, so code includes "core/ebInterface.h".
#   halyard_tests(core LIBS halyard_core)
#     builds tests/<name>/*_test.cpp into one executable <name>_tests, linked with the shared test
#     helpers (halyard_testsupport, tests/support), and registers each test with CTest.

function(halyard_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND sources ${ARG_SOURCES})
  add_library(halyard_${name} STATIC ${sources})
  target_include_directories(halyard_${name} PUBLIC ${PROJECT_SOURCE_DIR}/lib)
  target_link_libraries(halyard_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(halyard_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} halyard_testsupport
                        GTest::gtest GTest::gmock GTest::gtest_main)
  # Each test runs in its own process, so process-wide state (framework, registrar) never leaks
  # between tests and CTest can spread them over the cores.
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                       PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Australia/Sydney")
endfunction()
