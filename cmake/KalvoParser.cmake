# kalvo_add_parser(<target> <usage-file> [NAME <program>] [VERSION_LINE <text>])
#
# Generates <program>-args.h from the usage text: clopt turns the text into an
# m4 macro stream, and src/clopt/parser.m4 expands the stream into the
# program's option record with its parse and free functions. The target
# remembers the stream, so that kalvo_program() also makes its manual page.
#
# kalvo_add_manpage(<target> [USAGE <usage-file>] [NAME <program>])
#
# Makes <program>.1 from the same stream with src/clopt/manpage.m4, with the
# examples of <program>.examples beside the usage text, and installs it. The
# examples are also written as command-line cases (<program>-examples.cases)
# that tests/cli runs against the program. The environment variables the
# program reads, in <program>.environment beside the usage text, make the
# page's ENVIRONMENT section. USAGE gives a usage text that only documents a
# program without a generated parser (no --help or --version). The
# program's bash, zsh and fish completions come from the same stream
# (kalvo_add_completions).
#
# kalvo_add_manual(<name> SECTION <section> BODY <roff-file> [EXAMPLES <file>])
#
# Makes <name>.<section>, a page that documents no program, from a text
# written in man(7) roff (from its NAME section on) and the examples file,
# with the same template, and installs it. Its examples run as cases too.
#
# Every page ends with SEE ALSO, naming all other pages of the suite: the
# list is written when the whole project has been configured.
find_program(M4_EXECUTABLE m4 REQUIRED)
set(KALVO_RUN_TO_FILE ${CMAKE_CURRENT_LIST_DIR}/run-to-file.cmake)
set(KALVO_MAN_ROOT ${PROJECT_BINARY_DIR}/man)

set(KALVO_SEE_ALSO ${KALVO_MAN_ROOT}/see-also.m4)
string(TIMESTAMP KALVO_MAN_DATE "%Y-%m-%d" UTC)

# The suite's pages, by section and then name, as page([NAME], [SECTION])
# calls for the template; rewritten only when the set of pages changes.
function(kalvo_write_see_also)
  get_property(entries GLOBAL PROPERTY KALVO_MAN_ENTRIES)
  list(SORT entries)
  set(text "# The manual pages of the suite, listed under SEE ALSO.\n")
  foreach(entry IN LISTS entries)
    string(REPLACE " " ";" entry "${entry}")
    list(GET entry 0 section)
    list(GET entry 1 name)
    string(APPEND text "page([${name}], [${section}])\n")
  endforeach()
  file(CONFIGURE OUTPUT ${KALVO_SEE_ALSO} CONTENT "${text}" @ONLY)
endfunction()
get_property(see_also_deferred GLOBAL PROPERTY KALVO_SEE_ALSO_DEFERRED)
if(NOT see_also_deferred)
  set_property(GLOBAL PROPERTY KALVO_SEE_ALSO_DEFERRED TRUE)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kalvo_write_see_also)
endif()

# kalvo_man_rules(<name> <section> <target> <m4-arguments> <depends>): the
# rules that make page <name>.<section> and its example cases, and install it.
function(kalvo_man_rules name section target m4args depends)
  set(template ${PROJECT_SOURCE_DIR}/src/clopt/manpage.m4)
  set(dir ${KALVO_MAN_ROOT}/man${section})
  set(page ${dir}/${name}.${section})
  set(cases ${CMAKE_CURRENT_BINARY_DIR}/generated/${name}-examples.cases)
  set(m4 ${M4_EXECUTABLE} --prefix-builtins --define=CLOPT_PROG=${name} --define=MAN_SECTION=${section}
         "--define=MAN_SOURCE=kalvo ${PROJECT_VERSION}" --define=MAN_DATE=${KALVO_MAN_DATE}
         --define=MAN_BUGREPORT=${KALVO_BUGREPORT} --define=MAN_SEE_ALSO=${KALVO_SEE_ALSO} ${m4args})
  list(APPEND depends ${template} ${PROJECT_SOURCE_DIR}/src/clopt/m4-protect.m4 ${KALVO_RUN_TO_FILE}
       ${KALVO_SEE_ALSO})

  file(MAKE_DIRECTORY ${dir} ${CMAKE_CURRENT_BINARY_DIR}/generated)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${page} -P ${KALVO_RUN_TO_FILE} -- ${m4} ${template}
    DEPENDS ${depends}
    COMMENT "m4 ${name}.${section}"
    VERBATIM)
  add_custom_command(OUTPUT ${cases}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${cases} -P ${KALVO_RUN_TO_FILE} -- ${m4} --define=MAN_CASES ${template}
    DEPENDS ${depends}
    COMMENT "m4 ${name}-examples.cases"
    VERBATIM)
  # A target of its own: clopt's page needs clopt built first.
  add_custom_target(${target} ALL DEPENDS ${page} ${cases})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  set_property(GLOBAL APPEND PROPERTY KALVO_MANPAGES ${page})
  set_property(GLOBAL APPEND PROPERTY KALVO_MAN_ENTRIES "${section} ${name}")
  set_property(GLOBAL APPEND PROPERTY KALVO_EXAMPLE_CASES ${name}=${cases})
endfunction()

# The clopt that runs at build time: this build's own, or a host build's
# when cross-compiling (cmake/KalvoHostTools.cmake sets these first).
if(NOT DEFINED KALVO_CLOPT_COMMAND)
  set(KALVO_CLOPT_COMMAND $<TARGET_FILE:clopt>)
  set(KALVO_CLOPT_DEPENDS clopt)
endif()

# kalvo_clopt_stream(<name> <usage> <stream-var>): the rule that runs clopt on
# a usage text, made once per program.
function(kalvo_clopt_stream name usage stream_var)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(stream ${dir}/${name}.clopt.m4)
  set(${stream_var} ${stream} PARENT_SCOPE)
  get_property(made SOURCE ${stream} PROPERTY GENERATED)
  if(made)
    return()
  endif()
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${stream}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${stream} -P ${KALVO_RUN_TO_FILE}
            -- ${KALVO_CLOPT_COMMAND} ${usage}
    DEPENDS ${KALVO_CLOPT_DEPENDS} ${usage} ${KALVO_RUN_TO_FILE}
    COMMENT "clopt ${name}"
    VERBATIM)
endfunction()

function(kalvo_add_parser target usage)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME;VERSION_LINE" "")
  if(NOT arg_NAME)
    set(arg_NAME ${target})
  endif()
  if(NOT arg_VERSION_LINE)
    set(arg_VERSION_LINE "${arg_NAME} ${PROJECT_VERSION}")
  endif()
  kalvo_clopt_stream(${arg_NAME} ${usage} stream)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(header ${dir}/${arg_NAME}-args.h)
  set(template ${PROJECT_SOURCE_DIR}/src/clopt/parser.m4)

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
  set_target_properties(${target} PROPERTIES KALVO_USAGE ${usage} KALVO_PROGRAM_NAME ${arg_NAME})
endfunction()

function(kalvo_add_manpage target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "USAGE;NAME" "")
  set(usage ${arg_USAGE})
  set(name ${arg_NAME})
  set(extra)
  if(usage)
    list(APPEND extra --define=MAN_NO_AUTO_OPTIONS)
  else()
    get_target_property(usage ${target} KALVO_USAGE)
    get_target_property(name ${target} KALVO_PROGRAM_NAME)
  endif()
  if(NOT name)
    set(name ${target})
  endif()
  # One page per program, however many builds of it there are.
  get_property(made GLOBAL PROPERTY KALVO_MANPAGE_${name})
  if(made)
    return()
  endif()
  set_property(GLOBAL PROPERTY KALVO_MANPAGE_${name} TRUE)
  kalvo_clopt_stream(${name} ${usage} stream)

  get_filename_component(usage_dir ${usage} DIRECTORY)
  set(examples ${usage_dir}/${name}.examples)
  set(environment ${usage_dir}/${name}.environment)
  set(depends ${stream})
  if(EXISTS ${examples})
    list(APPEND extra --define=MAN_EXAMPLES=${examples})
    list(APPEND depends ${examples})
  endif()
  if(EXISTS ${environment})
    list(APPEND extra --define=MAN_ENVIRONMENT=${environment})
    list(APPEND depends ${environment})
  endif()
  kalvo_man_rules(${name} 1 ${target}_manpage "--define=CLOPT_STREAM=${stream};${extra}" "${depends}")
  kalvo_add_completions(${target} ${name} ${stream} ${extra})
endfunction()

# The encoding names the library reads as formats, from its table of them
# (the entries of encoding 0 are no encodings).
file(STRINGS ${PROJECT_SOURCE_DIR}/lib/date-text.cpp KALVO_ENCODING_LINES REGEX "\\{\"[a-z]+\", DT_")
string(REGEX MATCHALL "\\{\"[a-z]+\", DT_" KALVO_ENCODINGS "${KALVO_ENCODING_LINES}")
list(TRANSFORM KALVO_ENCODINGS REPLACE "^\\{\"([a-z]+)\".*" "\\1")
list(JOIN KALVO_ENCODINGS " " KALVO_ENCODINGS)
set(KALVO_COMPLETION_DIR ${PROJECT_BINARY_DIR}/completions)

# kalvo_add_completions(<target> <program> <stream> [m4 defines...]): the
# program's completion scripts for bash, zsh and fish from its clopt stream
# with src/clopt/completion-<shell>.m4, installed where each shell looks.
function(kalvo_add_completions target name stream)
  set(extra)
  if("--define=MAN_NO_AUTO_OPTIONS" IN_LIST ARGN)
    set(extra --define=COMPL_NO_AUTO_OPTIONS)
  endif()
  set(src ${PROJECT_SOURCE_DIR}/src/clopt)
  set(m4 ${M4_EXECUTABLE} --prefix-builtins -I ${src} --define=CLOPT_PROG=${name} --define=CLOPT_STREAM=${stream}
         --define=COMPL_ZONEINFO_DIR=${KALVO_ZONEINFO_DIR} --define=COMPL_ZONEMAP_DIR=${KALVO_ZONEMAP_DIR}
         "--define=COMPL_ENCODINGS=${KALVO_ENCODINGS}" ${extra})
  set(outputs)
  foreach(shell bash zsh fish)
    set(dir ${KALVO_COMPLETION_DIR}/${shell})
    if(shell STREQUAL bash)
      set(file ${dir}/${name})
      set(dest ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    elseif(shell STREQUAL zsh)
      set(file ${dir}/_${name})
      set(dest ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
    else()
      set(file ${dir}/${name}.fish)
      set(dest ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
    endif()
    file(MAKE_DIRECTORY ${dir})
    add_custom_command(OUTPUT ${file}
      COMMAND ${CMAKE_COMMAND} -DOUTPUT=${file} -P ${KALVO_RUN_TO_FILE} -- ${m4} ${src}/completion-${shell}.m4
      DEPENDS ${stream} ${src}/completion-${shell}.m4 ${src}/completion-common.m4 ${src}/m4-protect.m4
              ${KALVO_RUN_TO_FILE}
      COMMENT "m4 ${shell} completion of ${name}"
      VERBATIM)
    install(FILES ${file} DESTINATION ${dest})
    list(APPEND outputs ${file})
  endforeach()
  add_custom_target(${target}_completions ALL DEPENDS ${outputs})
  set_property(GLOBAL APPEND PROPERTY KALVO_COMPLETION_PROGRAMS ${name})
endfunction()

function(kalvo_add_manual name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SECTION;BODY;EXAMPLES" "")
  if(NOT arg_SECTION OR NOT arg_BODY)
    message(FATAL_ERROR "kalvo_add_manual(${name}) needs SECTION and BODY")
  endif()
  set(extra --define=MAN_BODY=${arg_BODY})
  set(depends ${arg_BODY})
  if(arg_EXAMPLES)
    list(APPEND extra --define=MAN_EXAMPLES=${arg_EXAMPLES})
    list(APPEND depends ${arg_EXAMPLES})
  endif()
  kalvo_man_rules(${name} ${arg_SECTION} ${name}_manpage "${extra}" "${depends}")
endfunction()
