# The document engine's benchmarks: each prints its ratios from one run.
foreach(name memory save search table)
  talvero_program(bench_engine_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_${name}.cpp
                  LIBS talvero_word talvero_test_support)
endforeach()
