# qbx_test(NAME SOURCES... LIBS lib...) adds a GoogleTest executable and registers its tests.
#
# Under the sanitizers, the in-process unit tests run with the leak check on
# whatever ASAN_OPTIONS the caller gives (they are leak-clean, and a leak in
# the code they run is a fault); the end-to-end tests (a name with "_e2e")
# run with it off: the programs they start end by hang-ups and kills, and a
# leak check in a process stopped with its terminal can hang for good.
function(qbx_test name)
  if(NOT QBX_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(name MATCHES "_e2e")
    set(leaks 0)
  else()
    set(leaks 1)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600
                       ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=${leaks}")
endfunction()

# qbx_link_check(NAME PROGRAM target [LOADS lib...] [NOT_LOADS lib...]) adds a
# test of the shared libraries the built program loads (as ldd lists them):
# a tool that needs no terminal must not drag the terminal libraries in.
function(qbx_link_check name)
  if(NOT QBX_TESTS)
    return()
  endif()
  cmake_parse_arguments(L "" "PROGRAM" "LOADS;NOT_LOADS" ${ARGN})
  string(REPLACE ";" "," loads "${L_LOADS}")
  string(REPLACE ";" "," notLoads "${L_NOT_LOADS}")
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${L_PROGRAM}> "-DLOADS=${loads}"
                   "-DNOT_LOADS=${notLoads}" -P ${PROJECT_SOURCE_DIR}/cmake/linked_libraries.cmake)
endfunction()
