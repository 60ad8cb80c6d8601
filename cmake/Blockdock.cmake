# Under ThreadSanitizer a report fails the test that printed it, whether the test's own process or
# a child whose output it passes on made it; exit codes stay the programs' own, so a test that
# checks a child's exit code does not fail on TSan's. Threads of Qt's uninstrumented libraries are
# left out: only races in code built here are reported.
set(BLOCKDOCK_TSAN_OPTIONS "ignore_noninstrumented_modules=1 die_after_fork=0 exitcode=0 halt_on_error=0")
set(BLOCKDOCK_TSAN_TEST_PROPERTIES
  ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=set:${BLOCKDOCK_TSAN_OPTIONS}"
  FAIL_REGULAR_EXPRESSION "WARNING: ThreadSanitizer")

# blockdock_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l])
# One GoogleTest executable, its cases registered with CTest one by one.
include(GoogleTest)
function(blockdock_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    BLOCKDOCK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BLOCKDOCK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(BLOCKDOCK_TSAN)
    list(APPEND properties ${BLOCKDOCK_TSAN_TEST_PROPERTIES})
  endif()
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  # `ninja blockdock_tests_<label>` builds the tests of one label (.ci/run's ThreadSanitizer run).
  foreach(label IN LISTS T_LABELS)
    if(NOT TARGET blockdock_tests_${label})
      add_custom_target(blockdock_tests_${label})
    endif()
    add_dependencies(blockdock_tests_${label} ${name})
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# blockdock_fuzz(NAME SOURCE f.cpp LIBS ... CORPUS dir [MAX_LEN bytes])
# With BLOCKDOCK_FUZZ the target links libFuzzer; otherwise it is built with a small driver that
# replays the seed corpus, and CTest runs that replay so the corpus keeps passing. MAX_LEN is the
# largest input scripts/fuzz.sh lets libFuzzer make for the target.
# `ninja blockdock_fuzz_targets` builds every fuzz target and nothing else (scripts/fuzz.sh).
add_custom_target(blockdock_fuzz_targets)
function(blockdock_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS;MAX_LEN" "LIBS" ${ARGN})
  if(BLOCKDOCK_FUZZ)
    add_executable(${name} ${F_SOURCE})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # scripts/fuzz.sh seeds each run from the target's corpus.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus "${F_CORPUS}")
    if(F_MAX_LEN)
      file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.max_len "${F_MAX_LEN}")
    endif()
  else()
    add_executable(${name} ${F_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(blockdock_fuzz_targets ${name})
  if(NOT BLOCKDOCK_FUZZ)
    add_test(NAME ${name}.replay COMMAND ${name} ${F_CORPUS})
  endif()
endfunction()
