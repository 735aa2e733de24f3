# Run at every build (cmake -P): writes OUT, the source of
# platform/version.h's answers, from VERSION and the source tree's git
# revision. The file is rewritten only when its text changes, so that an
# unchanged revision rebuilds nothing.
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR revision STREQUAL "")
  set(revision "unknown")
endif()
set(text "// Written by cmake/version.cmake at each build.\n#include \"platform/version.h\"\n\nnamespace platform {\n\nconst char* projectVersion() { return \"${VERSION}\"; }\nconst char* sourceRevision() { return \"${revision}\"; }\n\n}  // namespace platform\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
