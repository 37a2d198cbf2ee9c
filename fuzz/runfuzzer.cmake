# Runs one fuzzer for a fixed number of inputs; fails on any finding.
#   cmake -DFUZZER=<binary> -DSEEDS=<seed folder> -DWORK=<scratch folder>
#         [-DMAX_LEN=<bytes>] [-DRUNS=<inputs>] -P runfuzzer.cmake
if(NOT EXISTS ${FUZZER})
  message(FATAL_ERROR "${FUZZER} is missing: build the main tree first (it builds fuzz-build)")
endif()

if(NOT MAX_LEN)
  set(MAX_LEN 4096)
endif()
if(NOT RUNS)
  set(RUNS 10000)
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
set(corpora ${WORK}/corpus)
if(IS_DIRECTORY ${SEEDS})
  list(APPEND corpora ${SEEDS})
endif()

set(ENV{ASAN_OPTIONS} "detect_leaks=1:abort_on_error=0")
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")
execute_process(
  COMMAND ${FUZZER}
    -runs=${RUNS} -seed=1
    -rss_limit_mb=1024 -malloc_limit_mb=128 -timeout=10
    -max_len=${MAX_LEN}
    -artifact_prefix=${WORK}/
    -print_final_stats=1
    ${corpora}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input that did it lies in ${WORK}")
endif()
