# Installs the build into a fresh prefix, then builds against it as a user
# would and runs what it built (through EMULATOR when cross-compiling):
#   - a C program with the flags that pkg-config gives for kalvo;
#   - a C++ project that uses find_package(kalvo) and links both libraries;
#   - an installed program.
# Variables: BUILD_DIR, WORK_DIR, SOURCE_DIR, LIBDIR, C_COMPILER, CXX_COMPILER,
# FLAGS (extra compile and link flags), TOOLCHAIN_FILE, EMULATOR, GENERATOR,
# PKG_CONFIG.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# run_expecting(<want> <program> [<arg>...]): runs a built program and compares its output.
function(run_expecting want)
  run("${ARGV1}" ${EMULATOR} ${ARGN})
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "${ARGV1} printed:\n${out}\nexpected:\n${want}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file ${LIBDIR}/libcorelib.a ${LIBDIR}/libcorelib.so include/kalvo/date-core.h
             ${LIBDIR}/pkgconfig/kalvo.pc ${LIBDIR}/cmake/kalvo/kalvoConfig.cmake
             bin/stepgen share/man/man1/stepgen.1 share/man/man7/kalvo-formats.7
             share/bash-completion/completions/stepgen share/bash-completion/completions/zonedex
             share/zsh/site-functions/_snapto share/zsh/site-functions/_tzdump
             share/fish/vendor_completions.d/clopt.fish share/fish/vendor_completions.d/whenq.fish)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# C through pkg-config, which finds only this installation.
run("pkg-config" ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${prefix}/${LIBDIR}/pkgconfig
    ${PKG_CONFIG} --cflags --libs kalvo)
separate_arguments(pc_flags UNIX_COMMAND "${out}")
run("building a C program with pkg-config" ${C_COMPILER} ${FLAGS} -o ${WORK_DIR}/use-c
    ${SOURCE_DIR}/use-kalvo.c ${pc_flags} -Wl,-rpath,${prefix}/${LIBDIR})
run_expecting("2012-02-29\n" ${WORK_DIR}/use-c)

# C++ through find_package.
set(configure -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${FLAGS}")
if(TOOLCHAIN_FILE)
  # A cross toolchain searches packages only below its root directories.
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -Dkalvo_DIR=${prefix}/${LIBDIR}/cmake/kalvo)
endif()
run("configuring a C++ project with find_package(kalvo)" ${CMAKE_COMMAND}
    -S ${SOURCE_DIR}/consumer -B ${WORK_DIR}/consumer ${configure})
run("building it" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run_expecting("2011-W52-5\n" ${WORK_DIR}/consumer/use-static)
run_expecting("2011-W52-5\n" ${WORK_DIR}/consumer/use-shared)

run_expecting("2012-01-01\n2012-01-02\n" ${prefix}/bin/stepgen 2012-01-01 2012-01-02)
