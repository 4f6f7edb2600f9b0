# Cross-compiling: build tools (clopt, bissgen) run on the build machine, so
# they come from a host build of this same source tree, made in host-tools/
# of the cross build before anything needs them. Tests run target programs
# through CMAKE_CROSSCOMPILING_EMULATOR.
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(host_dir ${PROJECT_BINARY_DIR}/host-tools)
  set(KALVO_CLOPT_COMMAND ${host_dir}/src/clopt/clopt)
  set(KALVO_BISSGEN_COMMAND ${host_dir}/src/bissgen/bissgen)
  ExternalProject_Add(kalvo_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DKALVO_TESTS=OFF -DKALVO_BENCH=OFF -DKALVO_STATIC_PROGRAMS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target clopt bissgen
    BUILD_BYPRODUCTS ${KALVO_CLOPT_COMMAND} ${KALVO_BISSGEN_COMMAND}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(KALVO_CLOPT_DEPENDS kalvo_host_tools ${KALVO_CLOPT_COMMAND})
  set(KALVO_BISSGEN_DEPENDS kalvo_host_tools ${KALVO_BISSGEN_COMMAND})
else()
  set(KALVO_BISSGEN_COMMAND $<TARGET_FILE:bissgen>)
  set(KALVO_BISSGEN_DEPENDS bissgen)
endif()

# The emulator's root (see cmake/toolchains/aarch64-linux-gnu.cmake): the
# target's loader and libraries, and the host's zone files where the
# programs look for them.
if(KALVO_EMULATOR_ROOT)
  file(MAKE_DIRECTORY ${KALVO_EMULATOR_ROOT})
  file(CREATE_LINK ${KALVO_TARGET_SYSROOT}/lib ${KALVO_EMULATOR_ROOT}/lib SYMBOLIC)
  get_filename_component(zoneinfo_parent ${KALVO_EMULATOR_ROOT}${KALVO_ZONEINFO_DIR} DIRECTORY)
  file(MAKE_DIRECTORY ${zoneinfo_parent})
  file(CREATE_LINK /usr/share/zoneinfo ${KALVO_EMULATOR_ROOT}${KALVO_ZONEINFO_DIR} SYMBOLIC)
endif()

# kalvo_test_program(<target> <var>): the path under which a test driver
# starts the program: the program itself, or a script that starts it under
# the emulator (there may be no binfmt_misc to do that).
function(kalvo_test_program target var)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(script ${PROJECT_BINARY_DIR}/emulated/${target})
  set(${var} ${script} PARENT_SCOPE)
  get_property(made GLOBAL PROPERTY KALVO_EMULATED_${target})
  if(made)
    return()
  endif()
  set_property(GLOBAL PROPERTY KALVO_EMULATED_${target} TRUE)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
  file(GENERATE OUTPUT ${script}
    CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:${target}>\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
