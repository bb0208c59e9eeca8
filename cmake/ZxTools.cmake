# zx_add_test(NAME SOURCES src... LIBS lib...)
# A GoogleTest program whose cases each become one CTest test. The tests run
# with the source tree as working directory; ZX_SOURCE_DIR, ZX_BIN_DIR and
# ZX_CORPUS_DIR tell them where the examples, the programs and the real-program
# corpus lie.
function(zx_add_test name)
  if(NOT ZX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    ZX_CORPUS_DIR="${ZX_CORPUS_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
