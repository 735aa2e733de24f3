talvero_program(bench_generator_batch SOURCES ${CMAKE_CURRENT_LIST_DIR}/generator_batch.cpp
                LIBS talvero_generator talvero_server talvero_scanner talvero_merger talvero_template
                     talvero_word talvero_platform)
talvero_program(bench_generator_batch_progress SOURCES ${CMAKE_CURRENT_LIST_DIR}/generator_batch_progress.cpp
                LIBS talvero_generator talvero_server talvero_template talvero_word talvero_platform)
# The whole product path over the peers' template (./run bench passes it):
# `talvero generate` beside `talvero merge`, run as the programs they are.
talvero_program(bench_generator_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/generator_rows.cpp
                LIBS talvero_server talvero_template talvero_platform talvero_test_support)
target_compile_definitions(bench_generator_rows PRIVATE TALVERO_PROGRAMS="$<TARGET_FILE_DIR:talvero>")
add_dependencies(bench_generator_rows talvero)
talvero_program(bench_generator_shards SOURCES ${CMAKE_CURRENT_LIST_DIR}/generator_shards.cpp
                LIBS talvero_test_support)
add_dependencies(bench_generator_shards talvero talvero-server)
target_compile_definitions(bench_generator_shards PRIVATE TALVERO_BINARY="$<TARGET_FILE:talvero>"
                                                          TALVERO_SERVER_BINARY="$<TARGET_FILE:talvero-server>")
