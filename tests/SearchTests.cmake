add_executable(search_tests
  search/RecordingWindow.h
  search/SearchFileTests.cpp
  search/SearchSubfoldersTests.cpp
  search/ParallelSearchTests.cpp
  search/StuckReadTests.cpp
)
if(TIVOZA_INSIDE)
  target_sources(search_tests PRIVATE search/InsideSearchTests.cpp inside/ArchiveBuilder.h
                                      inside/ArchiveBuilder.cpp)
endif()
target_link_libraries(search_tests PRIVATE tivoza_search GTest::gtest_main)
gtest_discover_tests(search_tests TEST_PREFIX "search." DISCOVERY_TIMEOUT 60)

# The parallel search driven hard, stopped at random; also built with
# ThreadSanitizer (scripts/test-tsan.sh).
add_executable(search_stress_tests search/RecordingWindow.h search/StressTests.cpp)
target_link_libraries(search_stress_tests PRIVATE tivoza_search GTest::gtest_main)
gtest_discover_tests(search_stress_tests TEST_PREFIX "search." DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 600)
