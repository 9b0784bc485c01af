add_executable(search_tests
  search/RecordingWindow.h
  search/SearchFileTests.cpp
  search/SearchSubfoldersTests.cpp
  search/ParallelSearchTests.cpp
  search/StuckReadTests.cpp
  search/JoinPathTests.cpp
)
target_link_libraries(search_tests PRIVATE tivoza_search GTest::gtest_main)
gtest_discover_tests(search_tests TEST_PREFIX "search." DISCOVERY_TIMEOUT 60)
