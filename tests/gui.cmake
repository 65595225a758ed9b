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
  unit/shell/page_operations_test.cpp
  unit/shell/page_policy_test.cpp
)

# The real window, under Xvfb with a private D-Bus session and keyring (run-in-session.sh).
# Debian's Python: the tray test talks D-Bus through python3-gi.
find_program(ULVO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/gui)
foreach(group IN ITEMS WindowAndPage Bridge Menus SignIn Dialogs ShortcutAndTray Rendering)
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

# The chat in the real window: answers, sources, a patch through the launcher stand-in, app
# control with the settings switch, the presentation download (backend stand-in on the fixed port).
add_test(NAME gui_chat
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/run-in-session.sh
          ${ULVO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gui/chat_test.py)
set_tests_properties(gui_chat PROPERTIES
  LABELS gui TIMEOUT 600 RESOURCE_LOCK loopback_port_8000
  ENVIRONMENT "ULVO_APP=$<TARGET_FILE:ulvo-vexil>;ULVO_SCREENSHOT=${CMAKE_BINARY_DIR}/gui/screenshot.png;ULVO_NODE=${NODE_EXECUTABLE}")

# The tools hub against the stand-in platform laid out under the session's HOME.
add_test(NAME gui_tools
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/run-in-session.sh
          ${ULVO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gui/tools_test.py)
set_tests_properties(gui_tools PROPERTIES
  LABELS gui TIMEOUT 300
  ENVIRONMENT "ULVO_APP=$<TARGET_FILE:ulvo-vexil>;ULVO_SCREENSHOT=${CMAKE_BINARY_DIR}/gui/screenshot.png")

# Workspace mode and the picture view against the backend stand-in on the page's fixed port.
add_test(NAME gui_workspace
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/run-in-session.sh
          ${ULVO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gui/workspace_test.py)
set_tests_properties(gui_workspace PROPERTIES
  LABELS gui TIMEOUT 300 RESOURCE_LOCK loopback_port_8000
  ENVIRONMENT "ULVO_APP=$<TARGET_FILE:ulvo-vexil>;ULVO_SCREENSHOT=${CMAKE_BINARY_DIR}/gui/screenshot.png;ULVO_NODE=${NODE_EXECUTABLE}")

# Each view fits the 800x600 window or scrolls; the run command's launch step on a machine
# without python3.12. Both use the backend stand-in on the page's fixed port.
foreach(script IN ITEMS layout run_script)
  add_test(NAME gui_${script}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/run-in-session.sh
            ${ULVO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gui/${script}_test.py)
  set_tests_properties(gui_${script} PROPERTIES
    LABELS gui TIMEOUT 300 RESOURCE_LOCK loopback_port_8000
    ENVIRONMENT "ULVO_APP=$<TARGET_FILE:ulvo-vexil>;ULVO_NODE=${NODE_EXECUTABLE};ULVO_VERSION=${PROJECT_VERSION}")
endforeach()

# The ecosystem manager view in the real window, against the backend and platform stand-ins.
add_test(NAME gui_ecosystem
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/run-in-session.sh
          ${ULVO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gui/ecosystem_test.py)
set_tests_properties(gui_ecosystem PROPERTIES
  LABELS gui TIMEOUT 600 RESOURCE_LOCK loopback_port_8000
  ENVIRONMENT "ULVO_APP=$<TARGET_FILE:ulvo-vexil>;ULVO_SCREENSHOT_ECOSYSTEM=${CMAKE_BINARY_DIR}/gui/ecosystem.png;ULVO_NODE=${NODE_EXECUTABLE}")

# One real window at a time: windows started side by side starve each other's WebKit processes
# (and the page tests' browser) until their waits run out.
set_tests_properties(gui_windowandpage gui_bridge gui_menus gui_dialogs gui_shortcutandtray
  gui_rendering gui_tools PROPERTIES RESOURCE_LOCK desktop_session)
set_tests_properties(gui_signin gui_settings gui_chat gui_workspace gui_layout gui_run_script
  gui_ecosystem PROPERTIES RESOURCE_LOCK "loopback_port_8000;desktop_session")
