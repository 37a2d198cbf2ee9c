# tarvio_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# One QtTest executable per unit. Tests run headless with a fixed locale so that
# nothing depends on the machine they happen to run on; tests that need a
# particular number format pin it with QLocale::setDefault themselves.
function(tarvio_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tarvio_core Qt6::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;TARVIO_SOURCE_DIR=${CMAKE_SOURCE_DIR};TARVIO_BINARY_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 300)
endfunction()
