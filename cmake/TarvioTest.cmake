# tarvio_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# One QtTest executable per unit. Tests run headless with a fixed locale so that
# nothing depends on the machine they happen to run on; tests that need a
# particular number format pin it with QLocale::setDefault themselves.
function(tarvio_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tarvio_core Qt6::Test ${T_LIBS})
  tarvio_test_pch_kind(kind ${T_LIBS})
  tarvio_use_test_pch(${name} ${kind})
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
# the main window's fixture, and reads the texts from the built language container.
function(tarvio_add_window_tests)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    tarvio_add_test(${name} SOURCES ${src} LIBS tarvio_windowtestsupport)
    add_dependencies(${name} language_container)
  endforeach()
endfunction()

# ---- <QtTest> compiled once --------------------------------------------------------
# <QtTest> brings the whole of QtCore (and QtGui's and QtWidgets' test helpers when the
# test links them) and costs several seconds in every test file, which is most of what a
# short test file costs. It is precompiled once per kind of test and reused by every
# test of that kind. A precompiled header only fits files compiled with the same macros,
# and Qt gives every test folder its own QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR
# (used only by QFINDTESTDATA, which the tests do not use: they find their data through
# TARVIO_SOURCE_DIR); so the tests take one build folder and no source folder.
option(TARVIO_TEST_PCH "Precompile <QtTest> once for all tests of one kind" ON)

# tarvio_test_pch_kind(<var> <libs...>)
# The kind of precompiled header whose macros fit a test linking <libs>: core (QtCore and
# QtTest), gui (the windows' Qt modules as well) or none. The lists name what brings no
# further Qt module; a test linking anything else compiles <QtTest> itself.
function(tarvio_test_pch_kind var)
  set(core tarvio_testsupport tarvio_pricedata tarvio_ratecard SQLite::SQLite3)
  set(gui ${core} tarvio_guitestsupport tarvio_windowtestsupport tarvio_ui tarvio_picturecheck)
  set(kind core)
  foreach(lib ${ARGN})
    if(lib IN_LIST gui AND NOT lib IN_LIST core)
      set(kind gui)
    endif()
  endforeach()
  foreach(lib ${ARGN})
    if(NOT lib IN_LIST ${kind})
      set(kind none)
    endif()
  endforeach()
  set(${var} ${kind} PARENT_SCOPE)
endfunction()

# tarvio_add_test_pch(<kind> <support library>)
# The target that owns the precompiled <QtTest> for one kind of test. Call it where the
# support library is defined, before the tests.
function(tarvio_add_test_pch kind support)
  if(NOT TARVIO_TEST_PCH)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/tarvio_testpch_${kind}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Only here to carry the precompiled <QtTest>.\n")
  add_library(tarvio_testpch_${kind} OBJECT ${source})
  set_target_properties(tarvio_testpch_${kind} PROPERTIES AUTOMOC OFF)
  target_link_libraries(tarvio_testpch_${kind} PRIVATE ${support})
  target_precompile_headers(tarvio_testpch_${kind} PRIVATE <QtTest>)
  tarvio_same_test_macros(tarvio_testpch_${kind})
endfunction()

# tarvio_use_test_pch(<test> <kind>)
function(tarvio_use_test_pch test kind)
  if(TARVIO_TEST_PCH AND TARGET tarvio_testpch_${kind})
    target_precompile_headers(${test} REUSE_FROM tarvio_testpch_${kind})
    tarvio_same_test_macros(${test})
  endif()
endfunction()

function(tarvio_same_test_macros target)
  set_target_properties(${target} PROPERTIES QT_TESTCASE_BUILDDIR ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_SOURCEDIR)
endfunction()
