# The directory walk, as plain C++ over the file system.
add_executable(walk_tests
  ${CMAKE_CURRENT_LIST_DIR}/walk/WalkTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/walk/WalkTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/walk/ListingTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/walk/TreeWalkTests.cpp
)
target_link_libraries(walk_tests PRIVATE tivoza_walk GTest::gtest_main)
gtest_discover_tests(walk_tests TEST_PREFIX "walk." DISCOVERY_TIMEOUT 60)
