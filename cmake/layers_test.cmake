# The cycle finder of layers.cmake on small graphs of links:
# cmake -P cmake/layers_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

set(failures 0)
# expect(NAME "expected cycle members" node...): the links are set before.
function(expect name expected)
  gearfray_libraries_in_cycles(found ${ARGN})
  list(SORT found)
  if(NOT "${found}" STREQUAL "${expected}")
    message(SEND_ERROR "${name}: found [${found}], expected [${expected}]")
  endif()
endfunction()

# Layers: a diamond over a base, and a library linking nothing.
set(GEARFRAY_LINKS_shell match workshop)
set(GEARFRAY_LINKS_match workshop platform)
set(GEARFRAY_LINKS_workshop platform)
set(GEARFRAY_LINKS_platform files)
set(GEARFRAY_LINKS_files)
set(GEARFRAY_LINKS_cli)
expect("layers" "" shell match workshop platform files cli)

# Two folders that link each other, with a library above and one below
# that are not part of the cycle.
set(GEARFRAY_LINKS_platform audio files)
set(GEARFRAY_LINKS_audio platform)
expect("two-cycle" "audio;platform" shell match workshop platform audio files)

# A longer cycle through three folders.
set(GEARFRAY_LINKS_audio)
set(GEARFRAY_LINKS_files workshop)
expect("three-cycle" "files;platform;workshop" shell match workshop platform audio files)

# Links to libraries outside the list (imported ones) are no cycle.
set(GEARFRAY_LINKS_files GTest::gtest)
set(GEARFRAY_LINKS_cli CLI11::CLI11 cli_twin)
expect("outside links" "" shell match workshop platform audio files cli)
