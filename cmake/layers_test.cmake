# The cycle finder and the test programs' check of layers.cmake on small
# graphs of links:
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

# The links that reach above a test program's layer.
function(expect_above name expected library)
  gearfray_test_links_above(found "${library}" ${ARGN})
  list(SORT found)
  if(NOT "${found}" STREQUAL "${expected}")
    message(SEND_ERROR "${name}: found [${found}] above, expected [${expected}]")
  endif()
endfunction()

set(GEARFRAY_LINKS_shell match workshop)
set(GEARFRAY_LINKS_match workshop platform)
set(GEARFRAY_LINKS_workshop platform)
set(GEARFRAY_LINKS_platform files)
set(GEARFRAY_LINKS_files)
set(GEARFRAY_LINKS_sound audio)
set(GEARFRAY_LINKS_audio)
set(GEARFRAY_LINKS_gearfray_platform_testing platform gearfray_scratch)
set(GEARFRAY_LINKS_gearfray_scratch)
set(GEARFRAY_LINKS_gearfray_test_support gearfray_scratch GTest::gtest)
set(GEARFRAY_PROJECT_LIBRARIES shell match workshop platform files sound audio
  gearfray_platform_testing gearfray_scratch gearfray_test_support)
expect_above("own layer and below" "" match match files GTest::gtest)
expect_above("testing libraries of the layers below" "" workshop workshop gearfray_platform_testing
  gearfray_test_support)
# The files tests as they were: the platform's fake brings in the platform.
expect_above("a fake of a layer above" "platform" files files gearfray_platform_testing)
# The platform's tests in one program with the hub's whole.
expect_above("a library above" "match;shell;workshop" platform platform shell)
expect_above("a library beside" "audio;sound" platform platform sound)
# Two libraries tested side by side: what each reaches is allowed, what
# neither reaches is not.
expect_above("two libraries side by side" "" "sound;workshop" sound workshop)
expect_above("two libraries, one above both" "match" "sound;workshop" sound match)
# A program of no layer of its own reaches only testing libraries.
expect_above("no layer" "" "" gearfray_test_support)
expect_above("no layer, a library" "files" "" gearfray_test_support files)
# A testing library that itself links above the program's layer.
set(GEARFRAY_LINKS_gearfray_test_support gearfray_scratch match)
expect_above("testing library linking above" "match;platform;workshop" files files
  gearfray_test_support)
