# cmake -DSOURCE_DIR=<dir> -DBINARY_DIR=<dir> -P generated-paths.cmake
#
# Fails naming every file the build generates (tables, parsers, headers,
# usage texts, man pages, completions, the version script) that carries
# the absolute path of the source or the build tree: without such paths,
# builds of the same sources in two folders give the same bytes.
foreach(var SOURCE_DIR BINARY_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "generated-paths: ${var} is not set")
  endif()
endforeach()

file(GLOB_RECURSE generated LIST_DIRECTORIES false
  ${BINARY_DIR}/lib/*.c ${BINARY_DIR}/lib/*.h ${BINARY_DIR}/lib/*.map
  ${BINARY_DIR}/src/*/generated/* ${BINARY_DIR}/doc/generated/*
  ${BINARY_DIR}/completions/*)
list(FILTER generated EXCLUDE REGEX "/CMakeFiles/")
list(LENGTH generated n)
if(n EQUAL 0)
  message(FATAL_ERROR "generated-paths: no generated files under ${BINARY_DIR} (build first)")
endif()

set(bad)
foreach(file IN LISTS generated)
  file(READ ${file} text)
  foreach(dir IN ITEMS ${SOURCE_DIR} ${BINARY_DIR})
    string(FIND "${text}" "${dir}/" at)
    if(at GREATER_EQUAL 0)
      file(RELATIVE_PATH name ${BINARY_DIR} ${file})
      list(APPEND bad "${name} (names ${dir})")
      break()
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(NOTICE "Generated files that carry a path of this build:\n  ${text}")
  message(FATAL_ERROR "generated files depend on where the tree is")
endif()
message(STATUS "${n} generated files, none names the source or the build tree")
