# cmake -DOUTPUT=<file.c> -DLIST_COPY=<file> -DSOURCE_DIR=<dir>
#       -DPROJECT_LIST=<list> [-DSYSTEM_LIST=<list>] -P leap-tables.cmake
#       -- <bissgen> [<arg>...]
# Compiles the newer of the project's and the system's leap-seconds lists
# (an empty or missing SYSTEM_LIST leaves the project's) with bissgen into
# OUTPUT, and copies the list it compiled to LIST_COPY for the tests that
# check the tables against it. A list inside SOURCE_DIR is named relative to
# it, so that the generated text is the same in every build folder. OUTPUT
# appears only when bissgen succeeds.
include(${CMAKE_CURRENT_LIST_DIR}/KalvoLeapList.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/script-command.cmake)

get_filename_component(OUTPUT "${OUTPUT}" ABSOLUTE)
get_filename_component(LIST_COPY "${LIST_COPY}" ABSOLUTE)
kalvo_newer_leap_list(list "${PROJECT_LIST}" "${SYSTEM_LIST}")
get_filename_component(list "${list}" ABSOLUTE)
get_filename_component(source_dir "${SOURCE_DIR}" ABSOLUTE)
file(RELATIVE_PATH relative "${source_dir}" "${list}")
if(relative MATCHES "^\\.\\./")
  set(name "${list}")
else()
  set(name "${relative}")
endif()

execute_process(COMMAND ${command} "${name}" WORKING_DIRECTORY "${source_dir}"
                OUTPUT_FILE "${OUTPUT}.tmp" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "${command} ${name}: exit status ${status}")
endif()
file(COPY_FILE "${list}" "${LIST_COPY}" ONLY_IF_DIFFERENT)
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
