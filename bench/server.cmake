talvero_program(bench_server_exchange SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_exchange.cpp
                LIBS talvero_server talvero_template talvero_platform talvero_test_support)
