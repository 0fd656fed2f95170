# The layers of the code: each folder is one library that names the
# libraries it uses with target_link_libraries and exports an include root
# of its own, so that a folder can include only the headers of the folders
# it links (an include of any other folder's header does not compile).

# Gives `target` the include root of its folder, or of each folder named
# after it (relative to the source tree). The root is a folder of the build
# tree that holds only a link named after the source folder: with it,
# "platform/terminal.h" resolves for the targets that link gearfray_platform
# and for no other.
function(gearfray_include_root target)
  set(folders ${ARGN})
  if(NOT folders)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(folders ${folder})
  endif()
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "_" root_name ${folder})
    set(root ${CMAKE_BINARY_DIR}/include/${root_name})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
  endforeach()
endfunction()

# The libraries among `nodes` that lie on a cycle of links (or between
# two cycles), each node's links being the list in GEARFRAY_LINKS_<node>:
# what is left once every library that links none of the rest, and every
# library that none of the rest links, has been taken away, again and
# again. Empty when the links form layers.
function(gearfray_libraries_in_cycles out)
  set(left ${ARGN})
  while(TRUE)
    set(taken)
    foreach(node IN LISTS left)
      set(links_left FALSE)
      set(linked_by_left FALSE)
      foreach(link IN LISTS GEARFRAY_LINKS_${node})
        if(link IN_LIST left)
          set(links_left TRUE)
        endif()
      endforeach()
      foreach(other IN LISTS left)
        if(node IN_LIST GEARFRAY_LINKS_${other})
          set(linked_by_left TRUE)
        endif()
      endforeach()
      if(NOT links_left OR NOT linked_by_left)
        list(APPEND taken ${node})
      endif()
    endforeach()
    if(NOT taken)
      break()
    endif()
    list(REMOVE_ITEM left ${taken})
  endwhile()
  set(${out} ${left} PARENT_SCOPE)
endfunction()

# Whether `library` is one of the testing libraries, which only test
# programs link: the test doubles (gearfray_*_testing), the helpers of
# tests/support/ (gearfray_test_support, gearfray_scratch).
function(gearfray_is_testing_library library out)
  if(library MATCHES "(_testing|^gearfray_test_support|^gearfray_scratch)$")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Every library of the project (GEARFRAY_PROJECT_LIBRARIES) that `start`
# reaches through links (the list in GEARFRAY_LINKS_<node>), `start` itself
# not counted unless a cycle leads back to it.
function(gearfray_reached out start)
  set(reached)
  set(next ${GEARFRAY_LINKS_${start}})
  while(next)
    list(POP_FRONT next node)
    if(node IN_LIST reached OR NOT node IN_LIST GEARFRAY_PROJECT_LIBRARIES)
      continue()
    endif()
    list(APPEND reached ${node})
    list(APPEND next ${GEARFRAY_LINKS_${node}})
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# The libraries that a test program reaches above its layer: the program
# links `links` and tests `library` (a list where it tests libraries side by
# side, such as the machine through the compiler that writes its programs;
# empty for a program that tests no library of its own, such as the
# end-to-end tests). It may reach that
# library, the ones below it and the testing libraries (and what they link,
# which must lie below too); each other library of the project that it
# reaches is above its layer, or beside it. Links to what is no library of
# the project (not in GEARFRAY_PROJECT_LIBRARIES) are not counted.
function(gearfray_test_links_above out library)
  set(GEARFRAY_LINKS___test_program ${ARGN})
  gearfray_reached(reached __test_program)
  set(allowed)
  foreach(tested IN LISTS library)
    gearfray_reached(below ${tested})
    list(APPEND allowed ${tested} ${below})
  endforeach()
  set(above)
  foreach(node IN LISTS reached)
    gearfray_is_testing_library(${node} testing)
    if(NOT testing AND NOT node IN_LIST allowed)
      list(APPEND above ${node})
    endif()
  endforeach()
  set(${out} ${above} PARENT_SCOPE)
endfunction()

# Marks `program` as the tests of the libraries named (none: of no library
# of its own), for the check of layers: it may link those libraries, the
# libraries below them and the testing libraries, and nothing above.
function(gearfray_tests_of program)
  set_target_properties(${program} PROPERTIES GEARFRAY_TESTED_LIBRARY "${ARGN}"
    GEARFRAY_TEST_PROGRAM TRUE)
endfunction()

# Every library and program target defined in `directory` and below.
function(gearfray_targets_below directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    gearfray_targets_below(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Stops the configuration when the project's libraries link each other in
# a cycle, when a test program links a library above the one it tests (or
# does not say which it tests), or when a target puts the whole source tree
# on its include path (which would let it include every folder's headers,
# linked or not).
function(gearfray_check_layers)
  gearfray_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(libraries)
  set(test_programs)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      if(type STREQUAL "INTERFACE_LIBRARY" AND property STREQUAL "INCLUDE_DIRECTORIES")
        continue()
      endif()
      get_target_property(directories ${target} ${property})
      if(directories AND "${CMAKE_SOURCE_DIR}" IN_LIST directories)
        message(FATAL_ERROR "${target} has the whole source tree on its include path: "
          "give it the include roots of the libraries it links (gearfray_include_root)")
      endif()
    endforeach()
    if(type STREQUAL "EXECUTABLE")
      get_target_property(is_test ${target} GEARFRAY_TEST_PROGRAM)
      if(is_test)
        list(APPEND test_programs ${target})
      elseif(target MATCHES "_tests$")
        message(FATAL_ERROR "${target} is a test program that does not say which library it "
          "tests: gearfray_tests_of(${target} LIBRARY)")
      endif()
      continue()
    endif()
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    set(project_links)
    foreach(link IN LISTS links)
      if(TARGET ${link})
        list(APPEND project_links ${link})
      endif()
    endforeach()
    set(GEARFRAY_LINKS_${target} ${project_links})
    list(APPEND libraries ${target})
  endforeach()
  gearfray_libraries_in_cycles(cycle ${libraries})
  if(cycle)
    list(JOIN cycle ", " names)
    message(FATAL_ERROR "These libraries link each other in a cycle: ${names}")
  endif()
  set(GEARFRAY_PROJECT_LIBRARIES ${libraries})
  foreach(program IN LISTS test_programs)
    get_target_property(tested ${program} GEARFRAY_TESTED_LIBRARY)
    get_target_property(links ${program} LINK_LIBRARIES)
    if(NOT links)
      set(links)
    endif()
    gearfray_test_links_above(above "${tested}" ${links})
    if(above)
      list(JOIN above ", " names)
      message(FATAL_ERROR "${program}, the tests of ${tested}, reaches above its layer: ${names}. "
        "A test links its own library, the ones below it and the testing libraries; "
        "a test of a higher layer goes beside that layer's code")
    endif()
  endforeach()
endfunction()

# The project's static libraries that programs of the game link: all but
# the testing libraries (gearfray_is_testing_library).
function(gearfray_shipped_libraries out)
  gearfray_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(shipped)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    gearfray_is_testing_library(${target} testing)
    if(type STREQUAL "STATIC_LIBRARY" AND target MATCHES "^gearfray_" AND NOT testing)
      list(APPEND shipped ${target})
    endif()
  endforeach()
  set(${out} ${shipped} PARENT_SCOPE)
endfunction()
