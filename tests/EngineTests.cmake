# The search engine, as plain C++.
add_executable(engine_tests
  ${CMAKE_CURRENT_LIST_DIR}/engine/TestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/engine/TestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/ScanTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/QuoteTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/FileTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/GrepAgreementTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/FinderTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/FormsTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/OptionsScanTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/BinaryContentTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/RegexModel.h
  ${CMAKE_CURRENT_LIST_DIR}/engine/RegexModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/RegexScanTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/PatternTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/RegexPlanTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/Pcre2grepAgreementTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/RangeTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/WindowsFileTests.cpp
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
target_link_libraries(engine_tests PRIVATE tivoza_engine PkgConfig::PCRE2 GTest::gtest_main)
gtest_discover_tests(engine_tests TEST_PREFIX "engine." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The probe's output, escaping included (bench/ builds the probe with the tests).
if(TIVOZA_BUILD_UI AND NOT WIN32)
  add_test(NAME probe_output
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/probe/check-probe.sh $<TARGET_FILE:tivoza-probe>)
  set_tests_properties(probe_output PROPERTIES TIMEOUT 60)
endif()
