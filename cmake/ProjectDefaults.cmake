# Flags for the project's own targets: warnings are errors here, never in the SDK.
function(skelvane_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # -Wrestrict is left out: g++ 12 reports false overlaps inside std::string at -O2 (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(SKELVANE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize=vptr)
  endif()
  # Fuzzing builds (clang): coverage for libFuzzer everywhere, AddressSanitizer and UBSan, and every
  # UBSan report ends the run so that the fuzzer keeps the input.
  if(SKELVANE_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A GoogleTest executable of the project, discovered by CTest. PROPERTIES are extra CTest properties
# of each test (for example RESOURCE_LOCK for tests that share the X server's pointer).
function(skelvane_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  skelvane_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${T_PROPERTIES})
endfunction()
