# kalvo_program(<target>): a program of the suite. Programs link the core
# library statically; release builds link them fully statically, which also
# spares every run the dynamic loader's work (the sanitizers' runtimes do
# not link statically, so those builds and the fuzzing build stay dynamic).
option(KALVO_STATIC_PROGRAMS "Link the programs fully statically" ON)

function(kalvo_program target)
  if(KALVO_STATIC_PROGRAMS AND NOT KALVO_SANITIZE AND NOT KALVO_FUZZ)
    target_link_options(${target} PRIVATE -static)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
