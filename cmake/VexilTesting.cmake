find_package(GTest REQUIRED)
include(GoogleTest)

# vexil_test(name SOURCES ... DEPS ... [LABELS ...]): one GoogleTest program,
# its cases registered with CTest one by one.
function(vexil_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vexil_warnings GTest::gtest GTest::gmock GTest::gtest_main ${ARG_DEPS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The properties reach set_tests_properties as one flat list: an empty
  # value or a value with a ';' in it would shift every pair after it. So
  # LABELS only when given, and one variable each for ENVIRONMENT and
  # ENVIRONMENT_MODIFICATION.
  set(props TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "VEXIL_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
    ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# vexil_atspi_test(name SCRIPT file [LABELS ...] [TIMEOUT seconds]): a Python
# script that drives the built programs' real windows from outside over
# AT-SPI (tests/support/atspi_session.py says how), on an X server (Xvfb, a
# free display number) and a session bus of its own, so such tests run side
# by side.
function(vexil_atspi_test name)
  cmake_parse_arguments(ARG "" "SCRIPT;TIMEOUT" "LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 180)
  endif()
  add_test(NAME ${name}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/support/on_own_display.sh dbus-run-session -- /usr/bin/python3 ${ARG_SCRIPT})
  # libxkbcommon-x11 reads the X server's counted key names with strndup,
  # which AddressSanitizer's strict string checks take for an overflow: every
  # program the script starts on the xcb platform gets them off.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "VEXIL_BIN_DIR=${CMAKE_BINARY_DIR}/bin;PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support;ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=0")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
