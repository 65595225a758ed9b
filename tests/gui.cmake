# Tests of the embedded files and the real window under Xvfb (label gui). Included from
# tests/CMakeLists.txt.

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

# The real window, under Xvfb with a private D-Bus session and keyring (run-in-session.sh).
# Debian's Python: the tray test talks D-Bus through python3-gi.
find_program(ULVO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/gui)
set(ULVO_GUI_SCREENSHOT "ULVO_SCREENSHOT=${CMAKE_BINARY_DIR}/gui/screenshot.png")
set(ULVO_GUI_NODE "ULVO_NODE=${NODE_EXECUTABLE}")

# ulvo_gui_test(NAME SCRIPT [BACKEND] [TIMEOUT SECONDS] [ARGS ...] [ENV VAR=VALUE ...]):
# gui_NAME runs tests/gui/SCRIPT in its own session. One real window at a time: windows started
# side by side starve each other's WebKit processes (and the page tests' browser) until their
# waits run out. BACKEND: the test runs the backend stand-in on the page's fixed port.
function(ulvo_gui_test name script)
  cmake_parse_arguments(GUI "BACKEND" "TIMEOUT" "ARGS;ENV" ${ARGN})
  if(NOT GUI_TIMEOUT)
    set(GUI_TIMEOUT 300)
  endif()
  set(locks desktop_session)
  if(GUI_BACKEND)
    list(APPEND locks loopback_port_8000)
  endif()
  add_test(NAME gui_${name}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/run-in-session.sh
            ${ULVO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gui/${script} ${GUI_ARGS})
  set_tests_properties(gui_${name} PROPERTIES
    LABELS gui TIMEOUT ${GUI_TIMEOUT} RESOURCE_LOCK "${locks}"
    ENVIRONMENT "ULVO_APP=$<TARGET_FILE:ulvo-vexil>;${GUI_ENV}")
endfunction()

# A fault the tray test preloads into the application: the indicator library's own bus
# connection comes late.
pkg_check_modules(GUI_TEST_GIO REQUIRED IMPORTED_TARGET gio-2.0)
add_library(late_bus_shim MODULE gui/late_bus_shim.cpp)
target_link_libraries(late_bus_shim PRIVATE PkgConfig::GUI_TEST_GIO ${CMAKE_DL_LIBS})
ulvo_set_warnings(late_bus_shim)
set(ULVO_GUI_LATE_BUS "ULVO_LATE_BUS_SHIM=$<TARGET_FILE:late_bus_shim>")

# The window, the bridge, menus, sign-in, dialogs, the shortcut and tray, rendering.
foreach(group IN ITEMS WindowAndPage Bridge Menus SignIn Dialogs ShortcutAndTray Rendering)
  string(TOLOWER ${group} name)
  set(backend)
  if(group STREQUAL "SignIn")
    set(backend BACKEND) # signing in talks to the backend stand-in
  endif()
  ulvo_gui_test(${name} gui_test.py ${backend} ARGS ${group}
    ENV ${ULVO_GUI_SCREENSHOT} ${ULVO_GUI_NODE} ${ULVO_GUI_LATE_BUS})
endforeach()

# The desktop around the page: the start in a Wayland session, under a window manager, the page's
# dialogs, what opens over the page, one instance per data folder, the file choosers on an 800x600
# screen, the keyring's prompt.
foreach(group IN ITEMS WaylandStart WindowManager ScriptDialogs Overlays OneInstance)
  string(TOLOWER ${group} name)
  ulvo_gui_test(desktop_${name} desktop_test.py ARGS ${group})
endforeach()
ulvo_gui_test(desktop_choosers desktop_test.py ARGS Choosers ENV ULVO_GUI_SCREEN=800x600x24)
ulvo_gui_test(desktop_keyring desktop_test.py BACKEND ARGS Keyring) # signs in against the stand-in

# The settings window: menu, settings file under its own XDG folder, password change against the
# backend stand-in, every page, each page opening at its top after the main page was scrolled.
ulvo_gui_test(settings settings_test.py BACKEND ENV ${ULVO_GUI_SCREENSHOT} ${ULVO_GUI_NODE})

# The chat: answers, sources, a patch through the launcher stand-in, app control with the
# settings switch, the presentation download.
ulvo_gui_test(chat chat_test.py BACKEND TIMEOUT 600 ENV ${ULVO_GUI_SCREENSHOT} ${ULVO_GUI_NODE})

# The tools hub against the stand-in platform laid out under the session's HOME.
ulvo_gui_test(tools tools_test.py ENV ${ULVO_GUI_SCREENSHOT})

# Workspace mode and the picture view.
ulvo_gui_test(workspace workspace_test.py BACKEND ENV ${ULVO_GUI_SCREENSHOT} ${ULVO_GUI_NODE})

# Voice input: the layer over the whole window, the voice button's cycle, the recognition error.
ulvo_gui_test(voice voice_test.py)

# Every way of ending the application right after an answer arrived (in a hidden window where the
# way allows it), counted over repeated starts; a page that never answers holds the end up briefly.
ulvo_gui_test(ending ending_test.py BACKEND TIMEOUT 900)

# Odd data from the backend, in the stored list and in a security report; a full local storage.
ulvo_gui_test(outside_data outside_data_test.py BACKEND TIMEOUT 600 ENV ${ULVO_GUI_NODE})

# Each view fits the 800x600 window or scrolls; the run command's launch step on a machine
# without python3.12.
foreach(script IN ITEMS layout run_script)
  ulvo_gui_test(${script} ${script}_test.py BACKEND
    ENV ${ULVO_GUI_NODE} "ULVO_VERSION=${PROJECT_VERSION}")
endforeach()

# The ecosystem manager view, against the backend and platform stand-ins.
ulvo_gui_test(ecosystem ecosystem_test.py BACKEND TIMEOUT 600
  ENV "ULVO_SCREENSHOT_ECOSYSTEM=${CMAKE_BINARY_DIR}/gui/ecosystem.png" ${ULVO_GUI_NODE})
