find_package(GTest REQUIRED)

# The built gauge library run by tavisk-sim against tavisk-cdu over loopback TCP. In a Windows
# cross build the host and the library are the Windows programs, run under Wine, and the CDU
# stand-in is the Linux build's (TAVISK_HOST_CDU) where there is one: the two builds talk as
# they would on a user's machine.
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

foreach(look airbus boeing)
    add_test(NAME integration_sim_cdu_${look}
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/sim_cdu_test.sh $<TARGET_FILE:tavisk-sim>
                     ${integration_cdu} $<TARGET_FILE:TaviskMobile> ${look}
                     ${CMAKE_CURRENT_BINARY_DIR}/work_${look})
    # The gauge's port is fixed.
    set_tests_properties(integration_sim_cdu_${look} PROPERTIES LABELS integration
                         RESOURCE_LOCK port3001 TIMEOUT 180
                         ENVIRONMENT "${integration_environment}")
endforeach()

# Host errors (a missing flight plan or library, a library without the gauges, bad options)
# a clock paused from the start, and the start position and variation of a plan flown fast.
add_test(NAME integration_sim_host
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/host_test.sh $<TARGET_FILE:tavisk-sim>
                 $<TARGET_FILE:TaviskMobile>)
set_tests_properties(integration_sim_host PROPERTIES LABELS integration
                     ENVIRONMENT "${integration_environment}")

# The shared data pages with the GPS stand-in: lookups of the embedded region, and the export
# of the built-in plan loaded back into the host.
foreach(mode lookup export)
    add_test(NAME integration_nav_pages_${mode}
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/nav_pages_test.sh $<TARGET_FILE:tavisk-sim>
                     ${integration_cdu} $<TARGET_FILE:TaviskMobile> ${mode}
                     ${CMAKE_CURRENT_BINARY_DIR}/nav_${mode})
    set_tests_properties(integration_nav_pages_${mode} PROPERTIES LABELS integration
                         RESOURCE_LOCK port3001 TIMEOUT 240
                         ENVIRONMENT "${integration_environment}")
endforeach()

# The Boeing pages with the GPS stand-in: LEGS edits, a new route saved, an arrival runway,
# PERF INIT weights and PROGRESS as the stand-in flies.
foreach(mode legs route arrival perf progress)
    add_test(NAME integration_boeing_pages_${mode}
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/boeing_pages_test.sh $<TARGET_FILE:tavisk-sim>
                     ${integration_cdu} $<TARGET_FILE:TaviskMobile> ${mode}
                     ${CMAKE_CURRENT_BINARY_DIR}/boeing_${mode})
    set_tests_properties(integration_boeing_pages_${mode} PROPERTIES LABELS integration
                         RESOURCE_LOCK port3001 TIMEOUT 240
                         ENVIRONMENT "${integration_environment}")
endforeach()

# The Airbus pages with the GPS stand-in: the flight plan pages and their edits, INIT and the
# arrival runway, the radios tuned on RADIO NAV, and AUTOTUNE while the host flies.
foreach(mode plan init radio autotune)
    add_test(NAME integration_airbus_pages_${mode}
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/airbus_pages_test.sh $<TARGET_FILE:tavisk-sim>
                     ${integration_cdu} $<TARGET_FILE:TaviskMobile> ${mode}
                     ${CMAKE_CURRENT_BINARY_DIR}/airbus_${mode})
    set_tests_properties(integration_airbus_pages_${mode} PROPERTIES LABELS integration
                         RESOURCE_LOCK port3001 TIMEOUT 240
                         ENVIRONMENT "${integration_environment}")
endforeach()

# The "Reconnect" setting: the built gauge library loaded in the test program by the simulator
# stand-in, against a server on port 3001 that goes away and comes back.
add_executable(integration_reconnect_test reconnect_test.cpp)
target_link_libraries(integration_reconnect_test PRIVATE tavisk_sim tavisk_test_support
                      GTest::gtest_main)
target_compile_definitions(integration_reconnect_test
                           PRIVATE TAVISK_GAUGE_LIBRARY="$<TARGET_FILE:TaviskMobile>")
add_dependencies(integration_reconnect_test TaviskMobile)
add_test(NAME integration_reconnect COMMAND integration_reconnect_test)
set_tests_properties(integration_reconnect PROPERTIES LABELS integration RESOURCE_LOCK port3001
                     TIMEOUT 240)
