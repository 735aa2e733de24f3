# How talvero's libraries, programs and test suites are declared.
#
# THE LAYER MAP. Dependencies point one way, down this list: a library may
# use only the libraries its line names. talvero_library() refuses any
# other talvero_ dependency at configure time, and each library's include
# root holds its own headers only, so including a header of a library that
# is not linked fails the build.
#
# To add a library NAME:
#   1. give it its line below: talvero_layer(NAME USES <libraries it may use>);
#   2. add add_subdirectory(src/NAME) to the top CMakeLists.txt, after the
#      libraries it uses;
#   3. in src/NAME/CMakeLists.txt:
#        talvero_library(NAME SOURCES ... PUBLIC <what its headers include>
#                                         PRIVATE <what only its sources use>)
#      Its headers are then included as "NAME/header.h";
#   4. in tests/NAME/CMakeLists.txt: talvero_test_suite(LIBS talvero_NAME).
function(talvero_layer name)
  cmake_parse_arguments(L "" "" "USES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY talvero_layers ${name})
  set_property(GLOBAL PROPERTY talvero_layer_${name} "${L_USES}")
endfunction()

talvero_layer(platform)
talvero_layer(word      USES platform)
talvero_layer(template  USES platform)
talvero_layer(scanner   USES template word platform)
talvero_layer(merger    USES template word platform)
talvero_layer(generator USES scanner merger template word platform)
talvero_layer(analyser  USES template word platform)
talvero_layer(server    USES template platform)
talvero_layer(ui        USES generator analyser template word platform)

include(GoogleTest)

# Fails the configure step unless every talvero_ library in `libraries` is
# already declared; `user` names who needs them in the message.
function(talvero_require user)
  foreach(library ${ARGN})
    if(library MATCHES "^talvero_" AND NOT TARGET ${library})
      message(FATAL_ERROR "${user} needs ${library}, which is not declared (yet): "
                          "check the order of add_subdirectory in the top CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# talvero_library(NAME SOURCES files... [PUBLIC libraries...] [PRIVATE libraries...])
# The static library talvero_NAME from the folder src/NAME. PUBLIC names what
# its headers include (its users get it too), PRIVATE what only its sources
# use. Every talvero_ library named must be on NAME's line of the layer map.
function(talvero_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  get_property(layers GLOBAL PROPERTY talvero_layers)
  if(NOT name IN_LIST layers)
    message(FATAL_ERROR "talvero_${name} has no line in the layer map (cmake/Talvero.cmake)")
  endif()
  get_property(allowed GLOBAL PROPERTY talvero_layer_${name})
  foreach(library ${L_PUBLIC} ${L_PRIVATE})
    if(library MATCHES "^talvero_(.*)$" AND NOT CMAKE_MATCH_1 IN_LIST allowed)
      message(FATAL_ERROR "talvero_${name} may not use ${library}: "
                          "its layer allows only [${allowed}] (cmake/Talvero.cmake)")
    endif()
  endforeach()
  talvero_require(talvero_${name} ${L_PUBLIC} ${L_PRIVATE})

  # The include root holds one entry, NAME, standing for this folder: users
  # write "NAME/header.h" and see no other library's headers through it.
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)

  add_library(talvero_${name} STATIC ${L_SOURCES})
  target_include_directories(talvero_${name} PUBLIC ${root})
  target_link_libraries(talvero_${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
endfunction()

# talvero_program(TARGET SOURCES files... LIBS libraries...)
# An executable of apps/ or bench/ (programs sit above every layer).
function(talvero_program target)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  talvero_require(${target} ${P_LIBS})
  add_executable(${target} ${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
endfunction()

# Sets `out` to the talvero_ libraries under the layer `name`: those its
# line names, theirs, and so on down.
function(talvero_layers_under name out)
  get_property(uses GLOBAL PROPERTY talvero_layer_${name})
  set(under)
  foreach(used ${uses})
    talvero_layers_under(${used} below)
    list(APPEND under talvero_${used} ${below})
  endforeach()
  list(REMOVE_DUPLICATES under)
  set(${out} ${under} PARENT_SCOPE)
endfunction()

# talvero_screens_module(NAME PROGRAM program SOURCES files...)
# The shared module NAME.so of a program's Qt screens: the files given and
# what they use of talvero_ui, built in the program's modules folder
# (TALVERO_MODULES_FROM_PROGRAM from the program's own folder, as installed). The
# program loads it (platform/program_module.h) only when a command shows a
# screen, so that its other commands map no Qt library. The module takes
# every other symbol from the program itself, for one copy of each
# library's code and state (the message pump's sources, for one): the
# program exports its symbols and links the libraries under talvero_ui in
# full. A symbol found nowhere fails the load (RTLD_NOW), with its name.
function(talvero_screens_module name)
  cmake_parse_arguments(M "" "PROGRAM" "SOURCES" ${ARGN})
  talvero_layers_under(ui under)
  set(whole)
  foreach(library ${under})
    list(APPEND whole "$<TARGET_FILE:${library}>")
  endforeach()
  set_target_properties(${M_PROGRAM} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${M_PROGRAM} PRIVATE ${under})
  target_link_options(${M_PROGRAM} PRIVATE "LINKER:--whole-archive" ${whole} "LINKER:--no-whole-archive")

  add_library(${name} MODULE ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                        LIBRARY_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:${M_PROGRAM}>/${TALVERO_MODULES_FROM_PROGRAM}")
  # talvero_ui's archive but not the libraries under it, whose code is the
  # program's.
  add_dependencies(${name} talvero_ui)
  target_link_libraries(${name} PRIVATE "$<TARGET_FILE:talvero_ui>" Qt6::Widgets)
  target_include_directories(${name} PRIVATE "$<TARGET_PROPERTY:talvero_ui,INTERFACE_INCLUDE_DIRECTORIES>")
endfunction()

# talvero_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable, its cases registered with ctest one by one.
function(talvero_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  talvero_program(${name} SOURCES ${T_SOURCES}
                  LIBS ${T_LIBS} talvero_test_support GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    # The programs under test log into the build tree, and read neither the
    # user's settings nor the machine's site settings.
    PROPERTIES ENVIRONMENT "TALVERO_SOURCE_DIR=${PROJECT_SOURCE_DIR};XDG_STATE_HOME=${PROJECT_BINARY_DIR}/test-state;XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-config;XDG_CONFIG_DIRS=${PROJECT_BINARY_DIR}/test-site")
endfunction()

# talvero_test_suite(LIBS libraries...)
# A test executable for each *_test.cpp of the current folder, linked with
# the libraries under test.
function(talvero_test_suite)
  cmake_parse_arguments(S "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    talvero_test(${name} SOURCES ${source} LIBS ${S_LIBS})
  endforeach()
endfunction()
