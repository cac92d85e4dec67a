# The program under other locales, end to end: the real main window in
# process, and the built program under Xvfb driven by xdotool. It tries each
# locale itself, so the locale passes of `make test` leave it out (label
# locale_e2e).
add_executable(test_e2e_locale "${CMAKE_CURRENT_LIST_DIR}/locale_e2e.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/support/GuiTestMain.cpp")
target_include_directories(test_e2e_locale PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(test_e2e_locale PRIVATE orv_shell orvane_testkit GTest::gtest GTest::gmock)
# Compiled as the suites are: unoptimised, over their precompiled framework
# headers, its two files in one unit.
target_compile_options(test_e2e_locale PRIVATE -O0 -g1)
target_precompile_headers(test_e2e_locale REUSE_FROM orvane_test_pch_gui)
set_target_properties(test_e2e_locale PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(test_e2e_locale PRIVATE -Wno-subobject-linkage)
endif()
add_dependencies(test_e2e_locale orvane)
target_compile_definitions(test_e2e_locale PRIVATE
    ORVANE_PROGRAM="$<TARGET_FILE:orvane>"
    ORVANE_LOCALE_DRIVER="${CMAKE_CURRENT_LIST_DIR}/locale_drive.sh")
add_test(NAME test_e2e_locale COMMAND test_e2e_locale)
set_tests_properties(test_e2e_locale PROPERTIES
    LABELS locale_e2e
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_TEST_FONT_DIR=/usr/share/fonts/truetype/dejavu;ORVANE_TESTS_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
    TIMEOUT 600 COST 30)
