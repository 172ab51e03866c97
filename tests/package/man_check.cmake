# Renders the manual page PAGE with MAN as lintian does; fails on any warning or empty output.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80
                        ${MAN} --warnings -E UTF-8 -l -Tutf8 -Z ${PAGE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR out STREQUAL "")
  message(FATAL_ERROR "man ${PAGE}: status ${rc}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 ${MAN} -l ${PAGE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT text MATCHES "NAAM")
  message(FATAL_ERROR "man -l ${PAGE}: status ${rc}\n${err}")
endif()
# A request glued to the end of a line is printed as text instead of obeyed.
if(text MATCHES "\\.(br|TP|B|BR|RB|RI|IR|I)( |\n)")
  string(REGEX MATCH "[^\n]*\\.(br|TP|B|BR|RB|RI|IR|I)( |\n)" line "${text}")
  message(FATAL_ERROR "man -l ${PAGE}: a request is printed as text: ${line}")
endif()
