talvero_program(bench_fields_update SOURCES ${CMAKE_CURRENT_LIST_DIR}/fields_update.cpp LIBS talvero_word)
talvero_program(bench_fields_kinds SOURCES ${CMAKE_CURRENT_LIST_DIR}/fields_kinds.cpp
                LIBS talvero_word talvero_test_support)
