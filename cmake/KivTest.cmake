include(GoogleTest)

# kiv_add_test(<name> LABEL unit|integration|gui SOURCES ... [LIBS ...])
# Builds one GoogleTest executable on the shared test main (which owns the
# Qt application object) and registers every test case with ctest.
function(kiv_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "kiv_add_test(${name}): LABEL is required")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kiv_testsupport)
  if(T_LABEL STREQUAL "gui")
    target_link_libraries(${name} PRIVATE kiv_testsupport_gui)
  else()
    target_link_libraries(${name} PRIVATE kiv_testsupport_core)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
