# What the window remembers: round trips through a scratch file, and bad files.
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(ui_settings_tests ${CMAKE_CURRENT_LIST_DIR}/settings/AppSettingsTest.cpp)
set_target_properties(ui_settings_tests PROPERTIES AUTOMOC ON)
target_link_libraries(ui_settings_tests PRIVATE tivoza_ui_settings Qt6::Test)
add_test(NAME ui_settings_tests COMMAND ui_settings_tests)
set_tests_properties(ui_settings_tests PROPERTIES TIMEOUT 60)
