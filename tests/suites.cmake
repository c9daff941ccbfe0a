# Suites that need more than the backend_tests binary on its own.

# The system secret store against a real GNOME Keyring in a private D-Bus
# session, and without any session.
add_test(NAME secret_store_keyring
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/history/keyring_session.sh $<TARGET_FILE:backend_tests>)
set_tests_properties(secret_store_keyring PROPERTIES
  TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")

# The real desktop program under Xvfb.
if(TARGET oakscribe)
  add_test(NAME desktop_smoke
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop/smoke.sh $<TARGET_FILE:oakscribe> ${CMAKE_BINARY_DIR}
    $<TARGET_FILE:desktop_menu_check>)
  set_tests_properties(desktop_smoke PROPERTIES TIMEOUT 400)
  add_test(NAME desktop_dialogs
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop/dialogs.sh $<TARGET_FILE:desktop_dialog_check>)
  set_tests_properties(desktop_dialogs PROPERTIES TIMEOUT 300)
  add_test(NAME desktop_spelling
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop/spelling.sh $<TARGET_FILE:oakscribe>)
  set_tests_properties(desktop_spelling PROPERTIES TIMEOUT 400)
  add_test(NAME desktop_long_chapter
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop/long_chapter.sh $<TARGET_FILE:oakscribe>)
  set_tests_properties(desktop_long_chapter PROPERTIES TIMEOUT 300)
  add_test(NAME desktop_landing
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop/landing.sh $<TARGET_FILE:oakscribe>)
  set_tests_properties(desktop_landing PROPERTIES TIMEOUT 300)
  add_test(NAME desktop_compile
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop/compile.sh $<TARGET_FILE:oakscribe> ${CMAKE_BINARY_DIR})
  set_tests_properties(desktop_compile PROPERTIES TIMEOUT 300)
  # Installed as `make install` and packaged as `make package` do.
  add_test(NAME desktop_install
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop/install.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(desktop_install PROPERTIES TIMEOUT 400)
  add_test(NAME desktop_package
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop/package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(desktop_package PROPERTIES TIMEOUT 600)
endif()
