# cmake -DOUTPUT=<file> -P run-to-file.cmake -- <command> [<arg>...]
# Runs the command and writes its standard output to OUTPUT, which appears
# only when the command succeeds (so a failed step never leaves half a file).
include(${CMAKE_CURRENT_LIST_DIR}/script-command.cmake)

execute_process(COMMAND ${command} OUTPUT_FILE "${OUTPUT}.tmp" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "${command}: exit status ${status}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
