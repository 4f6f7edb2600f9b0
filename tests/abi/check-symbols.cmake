# cmake -DNM=nm -DLIBRARY=libcorelib.so -DALLOW=corelib.symbols -P check-symbols.cmake
#
# Compares the dynamic symbols a shared library defines with an allow-list
# (one name a line; blank lines and "#" comments are skipped) and fails
# naming every symbol exported beyond the list and every listed symbol
# missing. The sanitizer's own markers of exported variables
# ("__odr_asan.NAME") are not part of the interface and are left out.
foreach(var NM LIBRARY ALLOW)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-symbols: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE nm_out ERROR_VARIABLE nm_err RESULT_VARIABLE nm_rc)
if(NOT nm_rc EQUAL 0)
  message(FATAL_ERROR "check-symbols: ${NM} failed on ${LIBRARY}: ${nm_err}")
endif()

set(exported)
string(REPLACE "\n" ";" nm_lines "${nm_out}")
foreach(line IN LISTS nm_lines)
  # "ADDRESS TYPE NAME"; versioned names carry "@VERSION"
  if(line MATCHES "^[0-9a-fA-F]* +[A-Za-z] +([^ @]+)")
    set(name ${CMAKE_MATCH_1})
    if(NOT name MATCHES "^__odr_asan\\.")
      list(APPEND exported ${name})
    endif()
  endif()
endforeach()

file(STRINGS ${ALLOW} allow_lines)
set(allowed)
foreach(line IN LISTS allow_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  list(APPEND allowed ${line})
endforeach()

list(REMOVE_DUPLICATES exported)
set(extra ${exported})
list(REMOVE_ITEM extra ${allowed})
set(missing ${allowed})
list(REMOVE_ITEM missing ${exported})
list(SORT extra)
list(SORT missing)
list(LENGTH exported n_exported)

if(extra OR missing)
  set(report "${LIBRARY} does not export what ${ALLOW} lists.\n")
  if(extra)
    list(JOIN extra "\n  " text)
    string(APPEND report "Exported but not in the list (hide them, or add them to the list if they are public):\n  ${text}\n")
  endif()
  if(missing)
    list(JOIN missing "\n  " text)
    string(APPEND report "In the list but not exported (a public declaration lacks DT_EXPORT, or the list is stale):\n  ${text}\n")
  endif()
  # NOTICE prints the list as it is; FATAL_ERROR would reflow it
  message(NOTICE "${report}")
  message(FATAL_ERROR "exported symbols differ from the allow-list")
endif()
message(STATUS "${n_exported} exported symbols, all in ${ALLOW}")
