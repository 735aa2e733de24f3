# A verification click against the reference server on loopback: the
# analyser's own share of it, and its scan against its floor.
talvero_program(bench_analyser_verification SOURCES ${CMAKE_CURRENT_LIST_DIR}/analyser_verification.cpp
                LIBS talvero_analyser talvero_server talvero_template talvero_word talvero_platform
                     talvero_test_support)
