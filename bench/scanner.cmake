# The scan of a large template against opening it and one search pass.
talvero_program(bench_scanner_scan SOURCES ${CMAKE_CURRENT_LIST_DIR}/scanner_scan.cpp
                LIBS talvero_scanner talvero_template talvero_word talvero_platform talvero_test_support)
