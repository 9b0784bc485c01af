# The editor command: its words, its default, and what reaches the editor.
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(ui_editor_tests ${CMAKE_CURRENT_LIST_DIR}/editor/EditorCommandTest.cpp)
set_target_properties(ui_editor_tests PROPERTIES AUTOMOC ON)
target_link_libraries(ui_editor_tests PRIVATE tivoza_ui_editor Qt6::Test)
add_test(NAME ui_editor_tests COMMAND ui_editor_tests)
set_tests_properties(ui_editor_tests PROPERTIES TIMEOUT 60)
