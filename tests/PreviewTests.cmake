# The preview: line counting and its index, what is shown for a match, the panel, driven
# as a real widget, and the controller that opens a match in the editor.
find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

add_executable(ui_preview_tests
  ${CMAKE_CURRENT_LIST_DIR}/preview/Main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview/PreviewFiles.h
  ${CMAKE_CURRENT_LIST_DIR}/preview/PreviewFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview/LineIndexTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview/FileMatchLinesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview/PreviewContentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview/PreviewPanelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview/PreviewControllerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/Accessible.h
  ${CMAKE_CURRENT_LIST_DIR}/support/FakeEditor.h
)
set_target_properties(ui_preview_tests PROPERTIES AUTOMOC ON)
target_link_libraries(ui_preview_tests PRIVATE tivoza_ui_preview Qt6::Test Qt6::Widgets)
add_test(NAME ui_preview_tests COMMAND ui_preview_tests)
set_tests_properties(ui_preview_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)
