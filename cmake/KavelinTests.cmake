# Test executables. Each one is registered as a single CTest test: under Wine
# every process start costs about a second, so per-case discovery would make
# the Windows suite slow.
if(WIN32)
  # GoogleTest cross-builds from the sources Debian ships.
  if(NOT TARGET gtest)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Warnings are errors in Kavelin's own code, not in the test framework's.
    foreach(target gtest gtest_main gmock gmock_main)
      target_compile_options(${target} PRIVATE -Wno-error)
    endforeach()
  endif()
  set(KAVELIN_GTEST_LIBS gmock gtest_main)
else()
  find_package(GTest REQUIRED)
  set(KAVELIN_GTEST_LIBS GTest::gmock GTest::gtest_main)
endif()

# kavelin_add_test(name SOURCES ... LIBS ...)
function(kavelin_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kavelin_test_support ${KAVELIN_GTEST_LIBS})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
