# The main window, driven through its real widgets on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

add_library(window_test_support STATIC ui/WindowTestSupport.h ui/WindowTestSupport.cpp)
target_link_libraries(window_test_support PUBLIC tivoza_ui Qt6::Test)

foreach(name MainWindowTests SearchCommandTests SearchOptionsTests SearchOptionsMenuTests
             PatternKindTests StartPathTests
             DesktopOpenerTests ResultsActionsTests LongPathTests PreviewWindowTests
             FileChoiceTests RememberedSettingsTests FolderConditionTests
             MessageTests KeyboardAndReaderTests ResultsViewTests SearchOptionsBarTests
             SizeDateTests)
  add_executable(${name} ui/${name}.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE window_test_support)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TIVOZA_SETTINGS=${CMAKE_CURRENT_BINARY_DIR}/${name}.conf"
    TIMEOUT 300)
endforeach()

# Its folder past the path limit is built relative to directory handles, as the walk tests do.
target_link_libraries(LongPathTests PRIVATE walk_test_support)

if(TIVOZA_INSIDE)
  # Archives built by the tests, and the PDF reader the search starts.
  add_executable(InsideWindowTests ui/InsideWindowTests.cpp inside/ArchiveBuilder.h
                                   inside/ArchiveBuilder.cpp)
  set_target_properties(InsideWindowTests PROPERTIES AUTOMOC ON)
  target_link_libraries(InsideWindowTests PRIVATE window_test_support)
  add_dependencies(InsideWindowTests tivoza-pdftext)
  add_test(NAME InsideWindowTests COMMAND InsideWindowTests)
  set_tests_properties(InsideWindowTests PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TIVOZA_SETTINGS=${CMAKE_CURRENT_BINARY_DIR}/InsideWindowTests.conf;TIVOZA_PDFTEXT=$<TARGET_FILE:tivoza-pdftext>"
    TIMEOUT 300)
endif()
