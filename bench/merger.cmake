# The merger's timings: one that prints per-record costs across sizes from
# one run, and one executable the peers' harness drives in-process.
talvero_program(bench_merger_scaling SOURCES ${CMAKE_CURRENT_LIST_DIR}/merger_scaling.cpp
                LIBS talvero_merger talvero_template talvero_word talvero_platform talvero_test_support)
talvero_program(bench_merger_inproc SOURCES ${CMAKE_CURRENT_LIST_DIR}/merger_inproc.cpp
                LIBS talvero_merger talvero_template talvero_word talvero_platform)
talvero_program(bench_merger_stories SOURCES ${CMAKE_CURRENT_LIST_DIR}/merger_stories.cpp
                LIBS talvero_merger talvero_template talvero_word talvero_platform talvero_test_support)
talvero_program(bench_merger_field_paragraph SOURCES ${CMAKE_CURRENT_LIST_DIR}/merger_field_paragraph.cpp
                LIBS talvero_merger talvero_template talvero_word talvero_platform talvero_test_support)
