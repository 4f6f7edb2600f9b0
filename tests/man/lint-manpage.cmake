# cmake -DPAGE=<page> -DGROFF=<groff> [-DMANDOC=<mandoc>] -P lint-manpage.cmake
# Fails when the formatters warn about the manual page in any way (as man -l
# would show it) or when the page has no EXAMPLES section (unless NO_EXAMPLES).
execute_process(COMMAND ${GROFF} -ww -mandoc -z ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "groff -ww on ${PAGE} (status ${status}):\n${out}${err}")
endif()
if(MANDOC)
  execute_process(COMMAND ${MANDOC} -T lint -W warning ${PAGE}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "mandoc -T lint on ${PAGE} (status ${status}):\n${out}${err}")
  endif()
endif()
file(STRINGS ${PAGE} examples REGEX "^\\.SH EXAMPLES$")
if(NOT examples AND NOT NO_EXAMPLES)
  message(FATAL_ERROR "${PAGE} has no EXAMPLES section (add an examples file beside the usage text)")
endif()
