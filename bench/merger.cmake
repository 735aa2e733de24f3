# The merger's timings: one executable the peers' harness drives in-process,
# and one that prints per-record costs across sizes from one run.
foreach(part inproc scaling)
  talvero_program(bench_merger_${part} SOURCES ${CMAKE_CURRENT_LIST_DIR}/merger_${part}.cpp
                  LIBS talvero_merger talvero_template talvero_word talvero_platform)
endforeach()
