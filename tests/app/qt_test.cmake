# A Qt Test executable of the desktop windows, run by ctest on the offscreen
# platform with a configuration folder and a cache folder (the local index's) of
# its own in the build tree.
function(veskaro_qt_test test target)
  add_executable(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE veskaro_app Qt6::Test veskaro_test_support)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${test} COMMAND ${target})
  set_tests_properties(${test} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/config;XDG_CACHE_HOME=${CMAKE_CURRENT_BINARY_DIR}/cache"
    TIMEOUT 300)
endfunction()
