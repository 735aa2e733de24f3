talvero_program(bench_printing_batch SOURCES ${CMAKE_CURRENT_LIST_DIR}/printing_batch.cpp
                LIBS talvero_word talvero_platform talvero_test_support)
