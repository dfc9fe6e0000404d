# GoogleTest's header, precompiled once per build and loaded by every suite: parsing it was most of
# a suite file's compile. The compiler is given no file of the clone to precompile: its main file
# is GoogleTest's own empty customisation header, and gtest/gtest.h is included by name from the
# system's folders, where its warnings stay quiet as everywhere else. So the compiler cache can
# hand the header, and with it every suite compiled with it, to another clone of the repository.
if(CMAKE_CROSSCOMPILING)
    set(suite_header_main ${TAVISK_GOOGLETEST_SOURCE}/googletest/include/gtest/internal/custom/gtest.h)
else()
    find_file(TAVISK_GTEST_CUSTOM_HEADER gtest/internal/custom/gtest.h REQUIRED)
    set(suite_header_main ${TAVISK_GTEST_CUSTOM_HEADER})
endif()
# The suites run threads; all are compiled with -pthread, as GTK's flags ask of its suite, since
# a precompiled header is refused by code compiled with other thread settings.
if(NOT WIN32)
    add_compile_options(-pthread)
endif()
add_library(tavisk_suite_header OBJECT ${suite_header_main})
set_source_files_properties(${suite_header_main} PROPERTIES LANGUAGE CXX
                            COMPILE_OPTIONS "-xc++-header;-include;gtest/gtest.h")
target_link_libraries(tavisk_suite_header PRIVATE GTest::gtest)
# Compiled as the suites' executables are, not as a library: position-independent executable code
# where the platform has it.
set_target_properties(tavisk_suite_header PROPERTIES POSITION_INDEPENDENT_CODE OFF)
target_compile_options(tavisk_suite_header PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without its time stamp, the header is the same file whichever clone built it.
    target_compile_options(tavisk_suite_header PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    set(suite_header_use -include-pch $<TARGET_OBJECTS:tavisk_suite_header>)
    set(suite_header_target tavisk_suite_header)
else()
    # GCC finds a precompiled header as NAME.gch beside the NAME it is told to include.
    set(suite_header_gch ${CMAKE_CURRENT_BINARY_DIR}/suite_header/gtest.h.gch)
    set(suite_header_name ${CMAKE_CURRENT_BINARY_DIR}/suite_header/gtest.h)
    file(CONFIGURE OUTPUT ${suite_header_name} CONTENT "#include <gtest/gtest.h>\n")
    add_custom_command(OUTPUT ${suite_header_gch}
                       COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_OBJECTS:tavisk_suite_header>
                               ${suite_header_gch}
                       DEPENDS tavisk_suite_header $<TARGET_OBJECTS:tavisk_suite_header>)
    add_custom_target(tavisk_suite_header_gch DEPENDS ${suite_header_gch})
    # -Winvalid-pch: a header the compiler cannot use is an error, not a silently slower build.
    set(suite_header_use -Winvalid-pch -include ${suite_header_name})
    set(suite_header_target tavisk_suite_header_gch)
endif()

# tavisk_suites_use_header(DIR): every executable below DIR that links GoogleTest loads the header.
function(tavisk_suites_use_header dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        if(type STREQUAL "EXECUTABLE" AND libraries MATCHES "GTest::")
            target_compile_options(${target} PRIVATE ${suite_header_use})
            add_dependencies(${target} ${suite_header_target})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        tavisk_suites_use_header(${subdirectory})
    endforeach()
endfunction()
