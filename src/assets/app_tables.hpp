// The tables the application embeds (generated at build time by ulvo-embed).
#pragma once

#include "assets/embedded_files.hpp"

namespace ulvo::assets {

// The built web interface, served to the web view by path ("/index.html" is the start page).
extern const FileTable web_files;
// Scripts the shell runs in the page: "/bootstrap.js" (the event hub, injected before any page
// script) and "/deliver.js" (the template of one batch of native events).
extern const FileTable shell_scripts;

} // namespace ulvo::assets
