# The keychain against the real desktop secret service. Two runs get a private session bus and a
# gnome-keyring in a throw-away home folder (with-keyring.sh starts and stops both), one unlocked
# and one with its login collection locked; one has a session bus on which no secret service can
# start, and one no session bus at all. Those last three must end in the keychain's texts
# instead of hanging, with sign-in working for the run.
find_program(TALLISK_DBUS_RUN_SESSION dbus-run-session REQUIRED)
find_program(TALLISK_GNOME_KEYRING_DAEMON gnome-keyring-daemon REQUIRED)

file(GLOB TALLISK_KEYCHAIN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/integration/keychain/*.cpp)
add_executable(test_keychain ${TALLISK_KEYCHAIN_TEST_SOURCES})
set_target_properties(test_keychain PROPERTIES AUTOMOC ON)
target_link_libraries(test_keychain PRIVATE tallisk_test_support)

add_test(NAME keychain.real_keyring
  COMMAND ${TALLISK_DBUS_RUN_SESSION} -- sh ${CMAKE_CURRENT_SOURCE_DIR}/integration/keychain/with-keyring.sh
          $<TARGET_FILE:test_keychain> --gtest_filter=RealKeychain.*)
set_tests_properties(keychain.real_keyring PROPERTIES ENVIRONMENT "${TALLISK_TEST_ENV}" TIMEOUT 300)

add_test(NAME keychain.locked_keyring
  COMMAND ${TALLISK_DBUS_RUN_SESSION} -- sh ${CMAKE_CURRENT_SOURCE_DIR}/integration/keychain/with-keyring.sh --locked
          $<TARGET_FILE:test_keychain> --gtest_filter=LockedKeychain.*)
set_tests_properties(keychain.locked_keyring PROPERTIES ENVIRONMENT "${TALLISK_TEST_ENV}" TIMEOUT 300)

add_test(NAME keychain.no_secret_service
  COMMAND ${TALLISK_DBUS_RUN_SESSION}
          --config-file=${CMAKE_CURRENT_SOURCE_DIR}/integration/keychain/session-bus-without-services.conf
          -- $<TARGET_FILE:test_keychain> --gtest_filter=NoSecretService.*)
set_tests_properties(keychain.no_secret_service PROPERTIES ENVIRONMENT "${TALLISK_TEST_ENV}" TIMEOUT 300)

add_test(NAME keychain.without_session_bus COMMAND test_keychain --gtest_filter=KeychainWithoutBus.*)
set_tests_properties(keychain.without_session_bus PROPERTIES
  ENVIRONMENT "${TALLISK_TEST_ENV};DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tallisk-test-bus;DISPLAY="
  TIMEOUT 300)
