# find_package(GTest) in a cross build: the targets come from cmake/googletest.
if(TARGET GTest::gtest AND TARGET GTest::gtest_main)
    set(GTest_FOUND TRUE)
else()
    set(GTest_FOUND FALSE)
    set(GTest_NOT_FOUND_MESSAGE "GoogleTest is built only by cross builds with tests")
endif()
