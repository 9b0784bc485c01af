# The file-selection widgets, reaching folders and the About box, driven as real widgets.
find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

add_executable(ui_filesel_tests
  ${CMAKE_CURRENT_LIST_DIR}/filesel/Main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filesel/TestSuites.h
  ${CMAKE_CURRENT_LIST_DIR}/support/Mouse.h
  ${CMAKE_CURRENT_LIST_DIR}/filesel/ReportedFailures.h
  ${CMAKE_CURRENT_LIST_DIR}/filesel/SampleDirectory.h
  ${CMAKE_CURRENT_LIST_DIR}/filesel/SampleDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filesel/FileMaskTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filesel/FileListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filesel/DirectoryListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filesel/VolumeBoxTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filesel/AboutBoxTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filesel/FolderNavigatorTest.cpp
)
set_target_properties(ui_filesel_tests PROPERTIES AUTOMOC ON)
target_link_libraries(ui_filesel_tests PRIVATE tivoza_ui walk_test_support Qt6::Test Qt6::Widgets)
add_test(NAME ui_filesel_tests COMMAND ui_filesel_tests)
set_tests_properties(ui_filesel_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
