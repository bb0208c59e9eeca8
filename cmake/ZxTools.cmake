# zx_add_test(NAME SOURCES src... LIBS lib...)
# A GoogleTest program whose cases each become one CTest test. The tests run
# with the source tree as working directory; ZX_SOURCE_DIR, ZX_BIN_DIR and
# ZX_CORPUS_DIR tell them where the examples, the programs and the real-program
# corpus lie. Each case carries the program's name as its label, so that a
# build can run one program's tests (ctest -L '^orvane_tests$').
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
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name})
endfunction()

# zx_cli_program(TARGET)
# A command-line program starts in a fraction of a millisecond once it needs
# no dynamic loading: most of a short run otherwise goes to loading and
# relocating libstdc++. With ZX_STATIC_TOOLS (on by default) the program is
# linked statically - as a static PIE where the compiler builds
# position-independent code anyway - except in sanitizer and fuzzer builds,
# whose runtimes need dynamic linking. The programs that need FLTK stay
# dynamic and do not call this.
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
function(zx_cli_program target)
  if(NOT ZX_STATIC_TOOLS OR ZX_SANITIZE OR ZX_SANITIZE_THREAD OR ZX_BUILD_FUZZERS
     OR "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize")
    return()
  endif()
  if(NOT DEFINED ZX_STATIC_LINK_OPTION)
    check_cxx_source_compiles("#ifndef __PIE__\n#error not PIE\n#endif\nint main() {}"
                              ZX_COMPILER_BUILDS_PIE)
    check_linker_flag(CXX -static-pie ZX_LINKER_STATIC_PIE)
    check_linker_flag(CXX -static ZX_LINKER_STATIC)
    check_linker_flag(CXX "-static-libstdc++;-static-libgcc" ZX_LINKER_STATIC_LIBSTDCXX)
    if(ZX_COMPILER_BUILDS_PIE AND ZX_LINKER_STATIC_PIE)
      set(option -static-pie)
    elseif(ZX_LINKER_STATIC)
      set(option -static)
    elseif(ZX_LINKER_STATIC_LIBSTDCXX)
      set(option -static-libstdc++ -static-libgcc)
    else()
      set(option "")
    endif()
    set(ZX_STATIC_LINK_OPTION "${option}" CACHE INTERNAL "How the command-line programs link")
  endif()
  if(ZX_STATIC_LINK_OPTION)
    target_link_options(${target} PRIVATE ${ZX_STATIC_LINK_OPTION})
  endif()
endfunction()
