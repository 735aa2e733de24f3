talvero_program(bench_wildcard_find SOURCES ${CMAKE_CURRENT_LIST_DIR}/wildcard_find.cpp LIBS talvero_word)
