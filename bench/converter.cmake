# The LibreOffice converter: a batch through the shared pool against one
# office start per document.
talvero_program(bench_converter_pdf SOURCES ${CMAKE_CURRENT_LIST_DIR}/converter_pdf.cpp LIBS talvero_word talvero_platform talvero_test_support)
