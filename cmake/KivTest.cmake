include(GoogleTest)

# kiv_add_test(<name> LABEL unit|integration|gui SOURCES ... [LIBS ...] [ENVIRONMENT NAME=value])
# Builds one GoogleTest executable on the shared test main (which owns the
# Qt application object) and registers every test case with ctest.
# ENVIRONMENT sets one more variable for these tests only.
function(kiv_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT;ENVIRONMENT" "SOURCES;LIBS" ${ARGN})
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
  # The discovered tests' properties travel as one flat list, so a second
  # variable cannot join ENVIRONMENT; it goes in as a modification instead.
  set(extra_env)
  if(T_ENVIRONMENT)
    string(REGEX REPLACE "^([^=]+)=" "\\1=set:" modification "${T_ENVIRONMENT}")
    set(extra_env ENVIRONMENT_MODIFICATION "${modification}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${extra_env})
endfunction()
