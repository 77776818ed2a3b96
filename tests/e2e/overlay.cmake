# The insertion overlay under a compositing manager; with the desktop's accessibility queries at the editor's caret.
pkg_check_modules(ZV_E2E_OVERLAY_X11 REQUIRED IMPORTED_TARGET x11 xext xcb)
add_executable(e2e_overlay ${CMAKE_CURRENT_LIST_DIR}/OverlayE2ETest.cpp)
target_link_libraries(e2e_overlay PRIVATE zv_expansion zv_platform_x11_compositor zv_test_support Qt6::Widgets
    GTest::gtest PkgConfig::ZV_E2E_OVERLAY_X11)
if(TARGET zv_platform_atspi)
    target_link_libraries(e2e_overlay PRIVATE zv_platform_atspi)
    target_compile_definitions(e2e_overlay PRIVATE ZV_E2E_ATSPI)
endif()
add_test(NAME e2e_overlay COMMAND ${CMAKE_CURRENT_LIST_DIR}/run $<TARGET_FILE:e2e_overlay>)
set_tests_properties(e2e_overlay PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;QT_QPA_PLATFORM=xcb")
