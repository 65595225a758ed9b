# Tests of the embedded files, the desktop shell's GTK-free rules, and the real window under
# Xvfb (label gui). Included from tests/CMakeLists.txt.

# The embedded-file table, on a small table built from fixtures/embed.
ulvo_embed_files(${CMAKE_CURRENT_BINARY_DIR}/fixture_files.cpp fixture_files
  DIRS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/embed
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/embed/index.html
          ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/embed/empty.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/embed/sub/style.css
          ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/embed/sub/same.css
          ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/embed/sub/noise.bin)
ulvo_unit_test(unit_assets ulvo_assets
  unit/assets/embedded_files_test.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/fixture_files.cpp
)

if(NOT ULVO_BUILD_GUI)
  return()
endif()

ulvo_unit_test(unit_shell ulvo_shell_policy
  unit/shell/menu_model_test.cpp
  unit/shell/page_policy_test.cpp
)

# The real window, under Xvfb with a private D-Bus session and keyring (run-in-session.sh).
# Debian's Python: the tray test talks D-Bus through python3-gi.
find_program(ULVO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/gui)
foreach(group IN ITEMS WindowAndPage Bridge Menus SignIn Dialogs ShortcutAndTray)
  string(TOLOWER ${group} name)
  add_test(NAME gui_${name}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/run-in-session.sh
            ${ULVO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gui/gui_test.py ${group})
  set_tests_properties(gui_${name} PROPERTIES
    LABELS gui TIMEOUT 300
    ENVIRONMENT "ULVO_APP=$<TARGET_FILE:ulvo-vexil>;ULVO_SCREENSHOT=${CMAKE_BINARY_DIR}/gui/screenshot.png;ULVO_NODE=${NODE_EXECUTABLE}")
endforeach()
# Signing in runs the backend stand-in on the page's fixed port.
set_tests_properties(gui_signin PROPERTIES RESOURCE_LOCK loopback_port_8000)

# The settings window: menu, settings file under its own XDG folder, password change against the
# backend stand-in on the page's fixed port, every page.
add_test(NAME gui_settings
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/run-in-session.sh
          ${ULVO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gui/settings_test.py)
set_tests_properties(gui_settings PROPERTIES
  LABELS gui TIMEOUT 300 RESOURCE_LOCK loopback_port_8000
  ENVIRONMENT "ULVO_APP=$<TARGET_FILE:ulvo-vexil>;ULVO_SCREENSHOT=${CMAKE_BINARY_DIR}/gui/screenshot.png;ULVO_NODE=${NODE_EXECUTABLE}")

# The ecosystem manager view in the real window, against the backend and platform stand-ins.
add_test(NAME gui_ecosystem
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/run-in-session.sh
          ${ULVO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gui/ecosystem_test.py)
set_tests_properties(gui_ecosystem PROPERTIES
  LABELS gui TIMEOUT 600 RESOURCE_LOCK loopback_port_8000
  ENVIRONMENT "ULVO_APP=$<TARGET_FILE:ulvo-vexil>;ULVO_SCREENSHOT_ECOSYSTEM=${CMAKE_BINARY_DIR}/gui/ecosystem.png;ULVO_NODE=${NODE_EXECUTABLE}")
