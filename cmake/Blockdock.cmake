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
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# blockdock_fuzz(NAME SOURCE f.cpp LIBS ... CORPUS dir)
# With BLOCKDOCK_FUZZ the target links libFuzzer; otherwise it is built with a small driver that
# replays the seed corpus, and CTest runs that replay so the corpus keeps passing.
# `ninja blockdock_fuzz_targets` builds every fuzz target and nothing else (scripts/fuzz.sh).
add_custom_target(blockdock_fuzz_targets)
function(blockdock_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  if(BLOCKDOCK_FUZZ)
    add_executable(${name} ${F_SOURCE})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # scripts/fuzz.sh seeds each run from the target's corpus.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus "${F_CORPUS}")
  else()
    add_executable(${name} ${F_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(blockdock_fuzz_targets ${name})
  if(NOT BLOCKDOCK_FUZZ)
    add_test(NAME ${name}.replay COMMAND ${name} ${F_CORPUS})
  endif()
endfunction()
