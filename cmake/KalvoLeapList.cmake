# Choosing the leap-seconds list that the library's tables are compiled from.
# A published list says up to when it is valid on its "#@" line, as an NTP
# second; of two lists the one valid longer is the newer.

# kalvo_leap_list_expiry(<var> <list>): the expiry of LIST as a decimal
# number without leading zeros; 0 when LIST is not named, does not exist or
# has no readable "#@" line (it then loses against any list that has one).
function(kalvo_leap_list_expiry var list)
  set(expiry 0)
  if(NOT list STREQUAL "" AND EXISTS "${list}" AND NOT IS_DIRECTORY "${list}")
    file(STRINGS "${list}" lines REGEX "^#@")
    if(lines)
      list(GET lines 0 line)
      if(line MATCHES "^#@[ \t]*0*([0-9]+)")
        set(expiry ${CMAKE_MATCH_1})
      endif()
    endif()
  endif()
  set(${var} ${expiry} PARENT_SCOPE)
endfunction()

# kalvo_newer_leap_list(<var> <first> <second>): FIRST, or SECOND when it
# expires later. On a tie FIRST stays. The expiries are compared as
# decimal strings of any length (longer is larger, then by digits), so
# numbers beyond what CMake's arithmetic holds compare right too.
function(kalvo_newer_leap_list var first second)
  kalvo_leap_list_expiry(first_expiry "${first}")
  kalvo_leap_list_expiry(second_expiry "${second}")
  string(LENGTH "${first_expiry}" first_digits)
  string(LENGTH "${second_expiry}" second_digits)
  set(chosen "${first}")
  if(second_digits GREATER first_digits OR
     (second_digits EQUAL first_digits AND second_expiry STRGREATER first_expiry))
    set(chosen "${second}")
  endif()
  set(${var} "${chosen}" PARENT_SCOPE)
endfunction()
