talvero_program(bench_ui_screen SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_screen.cpp LIBS talvero_test_support)
add_dependencies(bench_ui_screen talvero talvero-gui talvero-server)
target_compile_definitions(bench_ui_screen PRIVATE TALVERO_BINARY="$<TARGET_FILE:talvero>"
                                                   TALVERO_SERVER_BINARY="$<TARGET_FILE:talvero-server>")
