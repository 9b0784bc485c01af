# Archives, compressed files and documents, as plain C++: every archive and
# document the tests read is built by the tests themselves.
add_executable(inside_tests
  ${CMAKE_CURRENT_LIST_DIR}/inside/ArchiveBuilder.h
  ${CMAKE_CURRENT_LIST_DIR}/inside/ArchiveBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inside/RecognitionTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inside/ArchiveWalkTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inside/DocumentTextTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inside/PdfTextTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inside/PlainZipTests.cpp
)
target_link_libraries(inside_tests PRIVATE tivoza_inside GTest::gtest_main)
# The PDF tests run the reader as the program runs it.
add_dependencies(inside_tests tivoza-pdftext)
target_compile_definitions(inside_tests PRIVATE TIVOZA_PDFTEXT="$<TARGET_FILE:tivoza-pdftext>")
gtest_discover_tests(inside_tests TEST_PREFIX "inside." DISCOVERY_TIMEOUT 60)
