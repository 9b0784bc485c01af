# The directory walk, as plain C++ over the file system.
# Scratch trees with paths past the system's limit, for the walk, the file
# lists and the window alike.
add_library(walk_test_support STATIC
  walk/WalkTestSupport.h walk/WalkTestSupport.cpp walk/WalkTestSupportWindows.cpp)
target_link_libraries(walk_test_support PUBLIC tivoza_engine)

add_executable(walk_tests
  ${CMAKE_CURRENT_LIST_DIR}/walk/JoinPathTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/walk/ListingTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/walk/TreeWalkTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/walk/FileLimitsTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/AddressSpaceLimit.h
)
target_link_libraries(walk_tests PRIVATE tivoza_walk walk_test_support GTest::gtest_main)
gtest_discover_tests(walk_tests TEST_PREFIX "walk." DISCOVERY_TIMEOUT 60)
