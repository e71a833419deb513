# The fault loop runs a scripted session through the screen models once per I/O call of the stores
# and the preferences, failing that call. ctest fails every second call, under a minute in the
# sanitized build; `make crashloop` fails every call.
add_executable(tallisk-faultloop ${CMAKE_CURRENT_SOURCE_DIR}/faultloop/FaultLoop.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/SqliteFaultInjector.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/StoreFixtures.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/FakeTalliskServer.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/FakeSyncServer.cpp)
set_target_properties(tallisk-faultloop PROPERTIES AUTOMOC ON)
target_include_directories(tallisk-faultloop PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tallisk-faultloop PRIVATE tallisk_app tallisk_core Qt6::Network)
add_test(NAME faultloop COMMAND tallisk-faultloop --every 2)
set_tests_properties(faultloop PROPERTIES ENVIRONMENT "${TALLISK_TEST_ENV}" TIMEOUT 600)
