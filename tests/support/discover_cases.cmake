# Read by CTest (through TEST_INCLUDE_FILES) for one GoogleTest executable:
# lists its cases and adds one test per case, named <prefix><Suite>.<Case>.
# The listing runs in the executable's own environment, like its cases,
# because loading the library reads (and may create) the settings store
# that environment points to. Set before inclusion:
#   ZEL_CASES_EXE     the executable
#   ZEL_CASES_PREFIX  prefix of the test names ("<folder>.")
#   ZEL_CASES_DIR     working directory
#   ZEL_CASES_ENV     environment, a list of NAME=value
#   ZEL_CASES_LOCK    resource lock the cases hold
if(NOT EXISTS "${ZEL_CASES_EXE}")
    add_test("${ZEL_CASES_PREFIX}NOT_BUILT" "${ZEL_CASES_EXE}")
    return()
endif()
execute_process(
    COMMAND env ${ZEL_CASES_ENV} "${ZEL_CASES_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${ZEL_CASES_DIR}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    # Reported as a failing test rather than stopping CTest.
    add_test("${ZEL_CASES_PREFIX}LISTING_FAILED" "${ZEL_CASES_EXE}" --gtest_list_tests)
    set_tests_properties("${ZEL_CASES_PREFIX}LISTING_FAILED" PROPERTIES
        WORKING_DIRECTORY "${ZEL_CASES_DIR}" ENVIRONMENT "${ZEL_CASES_ENV}")
    return()
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
set(suite "")
foreach(line IN LISTS listing)
    # "Suite." then "  Case" lines; typed and parameterised ones carry a
    # "  # TypeParam = ..." or "  # GetParam() = ..." comment.
    string(REGEX REPLACE " +#.*" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
        set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  (.+)$" AND NOT suite STREQUAL "")
        set(name "${ZEL_CASES_PREFIX}${suite}.${CMAKE_MATCH_1}")
        add_test("${name}" "${ZEL_CASES_EXE}" "--gtest_filter=${suite}.${CMAKE_MATCH_1}")
        set_tests_properties("${name}" PROPERTIES
            WORKING_DIRECTORY "${ZEL_CASES_DIR}" ENVIRONMENT "${ZEL_CASES_ENV}"
            RESOURCE_LOCK "${ZEL_CASES_LOCK}" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endif()
endforeach()
