talvero_program(bench_generator_batch SOURCES ${CMAKE_CURRENT_LIST_DIR}/generator_batch.cpp
                LIBS talvero_generator talvero_server talvero_scanner talvero_merger talvero_template
                     talvero_word talvero_platform)
talvero_program(bench_generator_batch_progress SOURCES ${CMAKE_CURRENT_LIST_DIR}/generator_batch_progress.cpp
                LIBS talvero_generator talvero_server talvero_template talvero_word talvero_platform)
