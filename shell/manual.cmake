# Makes the manual page from the template and the programs' own help:
#   cmake -DGEARFRAY=PROGRAM -DTEMPLATE=gearfray.6.in -DOUTPUT=gearfray.6
#         -DVERSION=X.Y.Z -P manual.cmake
# "gearfray --help" fills @OVERVIEW@; "gearfray help COMMAND", for every
# command that it lists, fills @COMMANDS@.

# Help text as lines that the formatter leaves as they are.
function(as_roff text result)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  # A line that begins with "." or "'" would be read as a request.
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(STRIP "${text}" text)
  set(${result} ".nf\n${text}\n.fi" PARENT_SCOPE)
endfunction()

function(help result)
  execute_process(COMMAND ${GEARFRAY} ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gearfray ${ARGN} ended with ${status}: ${err}")
  endif()
  set(${result} "${out}" PARENT_SCOPE)
endfunction()

help(overview --help)
as_roff("${overview}" OVERVIEW)

# The commands are the lines "  NAME ..." under "Commands:".
string(REGEX REPLACE ".*\nCommands:\n" "" listed "${overview}")
string(REGEX REPLACE "\n\n.*" "" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
set(COMMANDS "")
foreach(line IN LISTS listed)
  if(line MATCHES "^  ([a-z]+) " AND NOT CMAKE_MATCH_1 STREQUAL "help")
    set(command ${CMAKE_MATCH_1})
    help(text help ${command})
    as_roff("${text}" text)
    string(APPEND COMMANDS ".SS gearfray ${command}\n${text}\n")
  endif()
endforeach()
if(COMMANDS STREQUAL "")
  message(FATAL_ERROR "gearfray --help lists no commands")
endif()
string(STRIP "${COMMANDS}" COMMANDS)

configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
