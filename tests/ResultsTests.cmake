# The results table's model and grid view, driven as real widgets.
find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

add_executable(ui_results_tests
  ${CMAKE_CURRENT_LIST_DIR}/results/ui_results_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/results/DisplayTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/results/DisplayTextTest.h
  ${CMAKE_CURRENT_LIST_DIR}/results/ResultsExportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/results/ResultsExportTest.h
  ${CMAKE_CURRENT_LIST_DIR}/results/ResultsGridTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/results/ResultsGridTest.h
  ${CMAKE_CURRENT_LIST_DIR}/results/ResultsInsideTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/results/ResultsInsideTest.h
  ${CMAKE_CURRENT_LIST_DIR}/results/ResultsModelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/results/ResultsModelTest.h
  ${CMAKE_CURRENT_LIST_DIR}/results/ResultsOrderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/results/ResultsOrderTest.h
  ${CMAKE_CURRENT_LIST_DIR}/support/AddressSpaceLimit.h
  ${CMAKE_CURRENT_LIST_DIR}/support/Mouse.h
)
set_target_properties(ui_results_tests PROPERTIES AUTOMOC ON)
target_link_libraries(ui_results_tests PRIVATE tivoza_ui_results Qt6::Test)
add_test(NAME ui_results_tests COMMAND ui_results_tests)
set_tests_properties(ui_results_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
