# kalvo_program(<target> [USAGE <usage-file>]): a program of the suite,
# installed with its manual page. Programs link the core library statically;
# release builds link them fully statically, which also spares every run the
# dynamic loader's work (the sanitizers' runtimes do not link statically, so
# those builds and the fuzzing build stay dynamic). The manual page comes
# from the usage text of the program's parser, or from USAGE for a program
# without one.
option(KALVO_STATIC_PROGRAMS "Link the programs fully statically" ON)

function(kalvo_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "USAGE" "")
  if(KALVO_STATIC_PROGRAMS AND NOT KALVO_SANITIZE AND NOT KALVO_TSAN AND NOT KALVO_FUZZ)
    target_link_options(${target} PRIVATE -static)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  get_target_property(usage ${target} KALVO_USAGE)
  if(arg_USAGE)
    kalvo_add_manpage(${target} USAGE ${arg_USAGE})
  elseif(usage)
    kalvo_add_manpage(${target})
  endif()
endfunction()
