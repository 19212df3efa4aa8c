# Flags shared by every engine library, test and benchmark.
# ccache's base directory turns include paths relative to the build root, so
# map that spelling of the checkout too.
file(RELATIVE_PATH VANTOR_SOURCE_FROM_BUILD ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/+$" "" VANTOR_SOURCE_FROM_BUILD "${VANTOR_SOURCE_FROM_BUILD}")
add_library(vantor_flags INTERFACE)
target_include_directories(vantor_flags INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(vantor_flags INTERFACE
  -Wall -Wextra
  # Arithmetic follows the written operation order; no fused multiply-add.
  -ffp-contract=off -fno-fast-math
  # Reports name sources relative to the checkout ("core/os/memory.cpp").
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
  -fmacro-prefix-map=${VANTOR_SOURCE_FROM_BUILD}/=
)
if(VANTOR_EXPENSIVE_CHECKS)
  target_compile_definitions(vantor_flags INTERFACE VANTOR_EXPENSIVE_CHECKS=1)
endif()
if(VANTOR_SANITIZE)
  target_compile_options(vantor_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vantor_flags INTERFACE -fsanitize=address,undefined)
endif()

if(VANTOR_FUZZ)
  # Every library carries the coverage the fuzzer steers by; only the fuzz
  # programs link the fuzzer's own main.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VANTOR_FUZZ needs clang (libFuzzer)")
  endif()
  target_compile_options(vantor_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vantor_flags INTERFACE -fsanitize=address,undefined)
endif()

# Engine code is built without exceptions or RTTI-dependent unwinding.
add_library(vantor_engine_flags INTERFACE)
target_link_libraries(vantor_engine_flags INTERFACE vantor_flags)
target_compile_options(vantor_engine_flags INTERFACE -fno-exceptions)

# vantor_add_library(name dir...): a static library from every .cpp under the
# given folders (relative to the source root).
function(vantor_add_library name)
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  # Program entry points are linked into executables, not libraries.
  list(FILTER sources EXCLUDE REGEX "/entry/")
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC vantor_engine_flags)
  if(VANTOR_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# vantor_add_test_suite(name dir libs...): one GoogleTest executable from every
# .cpp under tests/<dir>, registered once with CTest.
function(vantor_add_test_suite name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} vantor_flags GTest::gtest GTest::gtest_main)
  if(VANTOR_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  # GoogleTest and the common engine headers, parsed once per suite.
  target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tests_pch.h)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests)
endfunction()

# vantor_add_bench(name sources... LIBS libs...)
function(vantor_add_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} vantor_flags benchmark::benchmark benchmark::benchmark_main)
endfunction()
