# Writes the manual page of fotavel-cli from its own --help texts, so the two
# never disagree: the general help, then each command's help in the order the
# general help lists them.
#
#     cmake -DCLI=path/to/fotavel-cli -DVERSION=x.y.z -DOUT=fotavel-cli.1 -P make-man-page.cmake

function(run_help out_var)
  execute_process(COMMAND ${CLI} ${ARGN} --help
    OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${ARGN} --help failed (${status}): ${errors}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Plain text as roff: backslashes and minus signs escaped, lines that start
# with a control character guarded, each block kept as laid out (.nf).
function(as_roff out_var text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out_var} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

run_help(general)
# The commands are the lines of the "Commands:" block that start with two
# blanks and a lower-case word.
string(REGEX MATCH "Commands:\n(.*)\n\n" block "${general}")
string(REGEX MATCHALL "\n  [a-z]+" names "\n${CMAKE_MATCH_1}")
if(NOT names)
  message(FATAL_ERROR "no commands found in the help of ${CLI}")
endif()

as_roff(description "${general}")
set(page ".TH FOTAVEL\\-CLI 1 \"\" \"Fotavel ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nfotavel\\-cli \\- Fotavel's photo readers and page builders from the command line\n")
string(APPEND page ".SH SYNOPSIS\n.B fotavel\\-cli\n.I COMMAND\n[\n.I ARGUMENTS...\n]\n")
string(APPEND page ".SH DESCRIPTION\n${description}")
string(APPEND page ".SH COMMANDS\n")
foreach(entry IN LISTS names)
  string(STRIP "${entry}" name)
  run_help(help ${name})
  as_roff(section "${help}")
  string(APPEND page ".SS ${name}\n${section}")
endforeach()
file(WRITE "${OUT}" "${page}")
