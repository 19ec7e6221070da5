# The version and the commit a build comes from, for --version and the About box.
#
# The commit is asked of git when CMake configures the build: `git describe --always --dirty`,
# so it names the commit and says whether the working tree had changes then. A build from
# sources outside git (a release archive) has no commit to ask for; it says "unknown" unless
# the builder names one with -DCORVANE_COMMIT=... . CMake configures again after every commit
# or checkout, so a build never carries the commit of an earlier configuration.

set(CORVANE_COMMIT "" CACHE STRING
    "Commit the sources come from, for builds outside git (empty: ask git)")

set(corvane_commit "${CORVANE_COMMIT}")
if(corvane_commit STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only the sources' own repository counts, not one they were unpacked inside.
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE corvane_git_top
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
  endif()
  if(GIT_FOUND AND corvane_git_top)
    file(REAL_PATH "${corvane_git_top}" corvane_git_top)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" corvane_source_top)
  endif()
  if(GIT_FOUND AND corvane_git_top AND corvane_git_top STREQUAL corvane_source_top)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" describe --always --dirty --abbrev=12
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE corvane_commit
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET
      RESULT_VARIABLE corvane_git_result)
    if(NOT corvane_git_result EQUAL 0)
      set(corvane_commit "")
    else()
      # Configure again when HEAD moves: its log grows at every commit, checkout and reset.
      execute_process(
        COMMAND "${GIT_EXECUTABLE}" rev-parse --absolute-git-dir
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE corvane_git_dir
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
      foreach(watched logs/HEAD HEAD)
        if(EXISTS "${corvane_git_dir}/${watched}")
          set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND
                       PROPERTY CMAKE_CONFIGURE_DEPENDS "${corvane_git_dir}/${watched}")
        endif()
      endforeach()
    endif()
  endif()
endif()
# Only characters that are safe inside a C++ string literal.
string(REGEX REPLACE "[^A-Za-z0-9._+~-]" "" corvane_commit "${corvane_commit}")
if(corvane_commit STREQUAL "")
  set(corvane_commit "unknown")
endif()
set(CORVANE_COMMIT_TEXT "${corvane_commit}")
message(STATUS "Corvane ${PROJECT_VERSION}, commit ${CORVANE_COMMIT_TEXT}")

# Written only when its text changes, so only the few files that show the version compile again.
configure_file("${PROJECT_SOURCE_DIR}/src/build_info.h.in"
               "${PROJECT_BINARY_DIR}/generated/build_info.h" @ONLY)
add_library(corvane_build_info INTERFACE)
target_include_directories(corvane_build_info INTERFACE "${PROJECT_BINARY_DIR}/generated")
