# Text files (the web pages' scripts and styles) built into a program as
# C++ string constants, so that a page it writes needs no file beside it.
#
#   gearfray_embed_text(TARGET NAME FILE...)
#
# makes the header embedded/NAME.h in the target's build folder, on its
# include path, with one constant per FILE: kEmbedded_ and the file's name
# with every character that is no letter or digit as "_" (app.js:
# kEmbedded_app_js). The header is made again whenever a FILE changes.
if(CMAKE_SCRIPT_MODE_FILE)
  # Run as a script: write OUTPUT from the FILES (separated by "|").
  string(REPLACE "|" ";" FILES "${FILES}")
  set(text "// Made by cmake/embed_text.cmake from the files named below; do not edit.\n#pragma once\n")
  foreach(file IN LISTS FILES)
    file(READ "${file}" content)
    if(content MATCHES "\\)embedded\"")
      message(FATAL_ERROR "${file} holds the text that ends the constant")
    endif()
    get_filename_component(name "${file}" NAME)
    string(MAKE_C_IDENTIFIER "${name}" identifier)
    string(APPEND text "// ${name}\ninline constexpr char kEmbedded_${identifier}[] = R\"embedded(${content})embedded\";\n")
  endforeach()
  file(WRITE "${OUTPUT}.part" "${text}")
  file(RENAME "${OUTPUT}.part" "${OUTPUT}")
  return()
endif()

set(GEARFRAY_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(gearfray_embed_text target name)
  set(files)
  foreach(file IN LISTS ARGN)
    get_filename_component(absolute "${file}" ABSOLUTE)
    list(APPEND files "${absolute}")
  endforeach()
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  set(header "${folder}/${name}.h")
  file(MAKE_DIRECTORY "${folder}")
  string(REPLACE ";" "|" joined "${files}")
  add_custom_command(OUTPUT "${header}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${header}" "-DFILES=${joined}" -P "${GEARFRAY_EMBED_SCRIPT}"
    DEPENDS ${files} "${GEARFRAY_EMBED_SCRIPT}"
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${header}")
  target_include_directories(${target} PRIVATE "${folder}")
endfunction()
