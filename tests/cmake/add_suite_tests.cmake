# Run after a test program is built: lists its gtest cases and writes the ctest
# entries into CTEST_FILE. An entry runs every case of its suite in one process,
# except in live suites (names ending in "LiveTest"), whose cases build real
# databases and take seconds each: those go eight cases to an entry, so that
# the entries of one suite still run side by side.
#   TEST_EXECUTABLE  the test program
#   TEST_ENVIRONMENT the one NAME=value setting of every entry's environment
#   CTEST_FILE       the file ctest includes
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}${errors}")
endif()

set(cases_per_live_entry 8)
set(content "")
set(count 0)

function(add_entry name filter)
  string(APPEND content
    "add_test([=[${name}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT [=[${TEST_ENVIRONMENT}]=])\n")
  math(EXPR count "${count} + 1")
  set(content "${content}" PARENT_SCOPE)
  set(count "${count}" PARENT_SCOPE)
endfunction()

# Writes the entries of the suite whose cases were collected.
function(flush_suite)
  if(suite STREQUAL "" OR suite MATCHES "^DISABLED_")
    return()
  endif()
  if(NOT suite MATCHES "LiveTest$")
    add_entry("${suite}" "${suite}.*")
  else()
    list(LENGTH cases n)
    set(first 0)
    while(first LESS n)
      math(EXPR last "${first} + ${cases_per_live_entry} - 1")
      if(last GREATER_EQUAL n)
        math(EXPR last "${n} - 1")
      endif()
      set(filter "")
      foreach(i RANGE ${first} ${last})
        list(GET cases ${i} one)
        list(APPEND filter "${suite}.${one}")
      endforeach()
      list(JOIN filter ":" filter)
      math(EXPR from "${first} + 1")
      math(EXPR to "${last} + 1")
      add_entry("${suite}:${from}-${to}" "${filter}")
      math(EXPR first "${last} + 1")
    endwhile()
  endif()
  set(content "${content}" PARENT_SCOPE)
  set(count "${count}" PARENT_SCOPE)
endfunction()

# A suite line is the suite name and a dot at the start of a line (typed suites
# add "  # TypeParam = ..."); a case line is indented by two blanks (value-
# parameterized cases add "  # GetParam() = ..."). Semicolons and square
# brackets in those values would upset the list of lines below; no name holds
# one (gtest allows letters, digits, "_" and "/" only).
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "[" "(" listing "${listing}")
string(REPLACE "]" ")" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(cases "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( |$)")
    flush_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(cases "")
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)" AND NOT suite STREQUAL "")
    list(APPEND cases "${CMAKE_MATCH_1}")
  endif()
endforeach()
flush_suite()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite:\n${listing}")
endif()
file(WRITE "${CTEST_FILE}" "${content}")
