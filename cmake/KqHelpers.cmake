# Small helpers shared by every folder's CMakeLists.txt.

# kq_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; each test case runs as its own CTest test with
# private XDG folders (see platform/testing/TestMain.cpp).
function(kq_add_test name)
  if(NOT KQ_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kq_testmain GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60)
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
