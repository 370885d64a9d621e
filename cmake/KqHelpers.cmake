# Small helpers shared by every folder's CMakeLists.txt.

# kq_add_test(<name> [PER_CASE] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable. It runs as one CTest test: its cases run one
# after another in one process, each with fresh private XDG folders and its
# starting environment and working folder given back when it ends (see
# platform/testing/TestMain.cpp). PER_CASE (or -DKQ_TEST_PER_CASE=ON for
# every binary) runs each case as its own CTest test in its own process, for
# cases that leave state in the process behind them.
option(KQ_TEST_PER_CASE "Run every test case in its own process" OFF)
# Binaries whose cases leave process-wide state behind (the application
# object and its main window, the window bus, frames kept by the framework):
# a later case in the same process sees it, so each case keeps its own
# process.
set(KQ_PER_CASE_TESTS
  platform_app_test platform_bus_test viewer_children_test viewer_app_test
  viewer_conversion_test convaro_window_test trimlo_app_test)
function(kq_add_test name)
  if(NOT KQ_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "PER_CASE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kq_testmain GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_PER_CASE OR KQ_TEST_PER_CASE OR name IN_LIST KQ_PER_CASE_TESTS)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      DISCOVERY_TIMEOUT 60)
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()

# kq_add_program(<name> FLAVOUR E|J SOURCES <files...> LIBS <targets...>)
# A program of the suite; FLAVOUR selects the English (code page 1252) or the
# Japanese (code page 932) build.
function(kq_add_program name)
  cmake_parse_arguments(P "" "FLAVOUR" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS} platform)
  if(P_FLAVOUR STREQUAL "J")
    target_link_libraries(${name} PRIVATE platform_flavour_j)
  else()
    target_link_libraries(${name} PRIVATE platform_flavour_e)
  endif()
endfunction()

# kq_forbid_widgets(<targets...>)
# Stops the configure when one of the targets reaches the window layer
# (platform_gui or Qt's Gui and Widgets) through what it links, directly or
# through the libraries it links: for the libraries that must build and be
# tested without windows. Call it after the targets they link exist.
function(kq_forbid_widgets)
  foreach(start IN LISTS ARGN)
    set(seen "")
    set(todo ${start})
    while(todo)
      list(POP_FRONT todo t)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" t "${t}")
      if(t IN_LIST seen OR t MATCHES "^\\$<")
        continue()
      endif()
      list(APPEND seen ${t})
      if(t MATCHES "^(platform_gui|Qt6::Gui|Qt6::Widgets|Qt6::PrintSupport)$")
        message(FATAL_ERROR "${start} must link no window library, but reaches ${t}")
      endif()
      if(NOT TARGET ${t})
        continue()
      endif()
      get_target_property(type ${t} TYPE)
      get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(own ${t} LINK_LIBRARIES)
        if(own)
          list(APPEND links ${own})
        endif()
      endif()
      foreach(l IN LISTS links)
        if(l)
          list(APPEND todo ${l})
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()
