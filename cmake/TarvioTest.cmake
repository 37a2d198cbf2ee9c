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
  tarvio_label_test(${name})
endfunction()

# tarvio_label_test(<test>)
# Gives a test its label from the folder under tests/ that declares it, so that
# `ctest -L core` (or gui, tools) runs one kind: the core's tests need neither a window
# nor a built program, the window tests need a (offscreen) display, the tools' tests run
# the built commands and the installed tree. The fuzzers label themselves fuzz.
function(tarvio_label_test test)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  if(folder MATCHES "^(ui|offers|catalogue|prices|reference|shell|print|doc)$")
    set(label gui)
  elseif(folder MATCHES "^(tools|serve|desktop)$")
    set(label tools)
  else()
    set(label core)
  endif()
  set_tests_properties(${test} PROPERTIES LABELS ${label})
endfunction()

# tarvio_add_window_tests()
# One window test per tst_*.cpp file of the calling folder: each links the windows and
# the window fixture, and reads the texts from the built language container.
function(tarvio_add_window_tests)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    tarvio_add_test(${name} SOURCES ${src} LIBS tarvio_guitestsupport)
    add_dependencies(${name} language_container)
  endforeach()
endfunction()
