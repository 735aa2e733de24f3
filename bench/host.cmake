talvero_program(bench_host_lines SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_lines.cpp LIBS talvero_test_support)
add_dependencies(bench_host_lines talvero)
target_compile_definitions(bench_host_lines PRIVATE TALVERO_BINARY="$<TARGET_FILE:talvero>")
