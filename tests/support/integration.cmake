# Integration tests: the built gauge library run by tavisk-sim against tavisk-cdu over loopback
# TCP, each in the folder of what it tests. In a Windows cross build the host and the library are
# the Windows programs, run under Wine, and the CDU stand-in is the Linux build's
# (TAVISK_HOST_CDU) where there is one: the two builds talk as they would on a user's machine.
# The scripts share tests/support/integration.sh; those that need the gauge's fixed port hold the
# port3001 resource lock.
set(TAVISK_HOST_CDU "" CACHE FILEPATH "Linux tavisk-cdu for the integration tests of a Windows build")
set(integration_cdu $<TARGET_FILE:tavisk-cdu>)
set(integration_environment "")
if(CMAKE_CROSSCOMPILING)
    set(integration_environment "TAVISK_WINE_RUN=${TAVISK_WINE_RUN}")
    if(TAVISK_HOST_CDU AND EXISTS ${TAVISK_HOST_CDU})
        set(integration_cdu ${TAVISK_HOST_CDU})
    else()
        message(STATUS "No Linux tavisk-cdu (TAVISK_HOST_CDU): the integration tests use tavisk-cdu.exe")
    endif()
endif()

# add_integration_test(NAME SCRIPT MODE TIMEOUT): SCRIPT run with the host, the CDU stand-in, the
# library, MODE and a work folder of the test's own in the build tree.
function(add_integration_test name script mode timeout)
    tavisk_timeout(timeout ${timeout})
    add_test(NAME ${name}
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/${script} $<TARGET_FILE:tavisk-sim>
                     ${integration_cdu} $<TARGET_FILE:TaviskMobile> ${mode}
                     ${CMAKE_CURRENT_BINARY_DIR}/${name})
    set_tests_properties(${name} PROPERTIES LABELS integration RESOURCE_LOCK port3001
                         TIMEOUT ${timeout} ENVIRONMENT "${integration_environment}")
endfunction()
