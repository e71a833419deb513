# The app's screen models (tests/unit/App) and screens (tests/ui) need its QML modules. Without the
# app in the build, its library is still built for them.
if(NOT TALLISK_BUILD_APP OR NOT EXISTS ${CMAKE_SOURCE_DIR}/App/CMakeLists.txt)
  if(EXISTS ${CMAKE_SOURCE_DIR}/App/CMakeLists.txt AND NOT TARGET tallisk_app)
    add_subdirectory(${CMAKE_SOURCE_DIR}/App ${CMAKE_BINARY_DIR}/App)
  endif()
endif()

if(TARGET test_app)
  # Resolved once App/ has been read, which the top level does after the tests.
  target_link_libraries(test_app PRIVATE tallisk_app)
endif()

# The screens themselves: the real QML on the offscreen platform. Its own main makes a GUI application.
file(GLOB TALLISK_UI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
if(TALLISK_UI_TEST_SOURCES)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Quick QuickControls2 Test)
  add_executable(test_ui ${TALLISK_UI_TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/support/StoreFixtures.cpp)
  set_target_properties(test_ui PROPERTIES AUTOMOC ON UNITY_BUILD ${TALLISK_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 6)
  tallisk_precompile(test_ui UI)
  target_include_directories(test_ui PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(test_ui PRIVATE tallisk_ui tallisk_core tallisk_loopback_server GTest::gtest Qt6::Test Qt6::QuickControls2)
  gtest_discover_tests(test_ui
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "${TALLISK_TEST_ENV}" TIMEOUT 300)
endif()

# Every QML file of the app and its components passes qmllint without a warning.
if(EXISTS ${CMAKE_SOURCE_DIR}/App/CMakeLists.txt)
  add_test(NAME qmllint COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target all_qmllint)
endif()
