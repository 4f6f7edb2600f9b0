# kalvo_add_parser(<target> <usage-file> [NAME <program>] [VERSION_LINE <text>])
#
# Generates <program>-args.h from the usage text: clopt turns the text into an
# m4 macro stream, and src/clopt/parser.m4 expands the stream into the
# program's option record with its parse and free functions.
find_program(M4_EXECUTABLE m4 REQUIRED)
set(KALVO_RUN_TO_FILE ${CMAKE_CURRENT_LIST_DIR}/run-to-file.cmake)

function(kalvo_add_parser target usage)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME;VERSION_LINE" "")
  if(NOT arg_NAME)
    set(arg_NAME ${target})
  endif()
  if(NOT arg_VERSION_LINE)
    set(arg_VERSION_LINE "${arg_NAME} ${PROJECT_VERSION}")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(stream ${dir}/${arg_NAME}.clopt.m4)
  set(header ${dir}/${arg_NAME}-args.h)
  set(template ${PROJECT_SOURCE_DIR}/src/clopt/parser.m4)
  file(MAKE_DIRECTORY ${dir})

  add_custom_command(OUTPUT ${stream}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${stream} -P ${KALVO_RUN_TO_FILE}
            -- $<TARGET_FILE:clopt> ${usage}
    DEPENDS clopt ${usage} ${KALVO_RUN_TO_FILE}
    COMMENT "clopt ${arg_NAME}"
    VERBATIM)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${header} -P ${KALVO_RUN_TO_FILE}
            -- ${M4_EXECUTABLE} --prefix-builtins --define=CLOPT_PROG=${arg_NAME}
               "--define=CLOPT_VERSION_LINE=${arg_VERSION_LINE}" --define=CLOPT_STREAM=${stream} ${template}
    DEPENDS ${stream} ${template} ${KALVO_RUN_TO_FILE}
    COMMENT "m4 ${arg_NAME}-args.h"
    VERBATIM)

  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} PRIVATE ${dir})
  target_link_libraries(${target} PRIVATE clopt_runtime)
endfunction()
