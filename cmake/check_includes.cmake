# The include wall, beyond what the include roots enforce:
#   - no "#include "../" anywhere: a relative climb reaches headers that
#     the include roots were set up to hide;
#   - a library's detail/ headers are included only by that library
#     itself, its own tests, benchmarks and fuzz targets; other libraries
#     and the programs go through its public headers.
# Run at configure time (include()) and by ctest (cmake -P), with
# SOURCE_DIR the project's top folder.
if(NOT SOURCE_DIR)
  set(SOURCE_DIR ${PROJECT_SOURCE_DIR})
endif()

file(GLOB_RECURSE talvero_sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/apps/*.h ${SOURCE_DIR}/apps/*.cpp
     ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
     ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp)
set(talvero_wall_breaches)
foreach(source ${talvero_sources})
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  # The library a file belongs to, when it belongs to one: src/NAME/... or tests/NAME/...
  set(owner "")
  if(source MATCHES "^(src|tests)/([a-z_]+)/")
    set(owner ${CMAKE_MATCH_2})
  endif()
  set(internals_allowed OFF)
  if(source MATCHES "^(bench|fuzz)/")
    set(internals_allowed ON)
  endif()
  foreach(line ${includes})
    if(line MATCHES "\"\\.\\./")
      list(APPEND talvero_wall_breaches "${source}: ${line}")
    elseif(line MATCHES "\"([a-z_]+)/detail/" AND NOT internals_allowed AND NOT CMAKE_MATCH_1 STREQUAL owner)
      list(APPEND talvero_wall_breaches "${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(talvero_wall_breaches)
  string(REPLACE ";" "\n  " listed "${talvero_wall_breaches}")
  message(FATAL_ERROR "includes that climb out of the include roots or reach another library's detail/:\n  ${listed}")
endif()
