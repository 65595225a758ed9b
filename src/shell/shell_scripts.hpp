// The scripts the shell runs in the page, as text.
#pragma once

#include <string>
#include <string_view>

#include "assets/app_tables.hpp"

namespace ulvo::shell {

// Any thread. The decompressed script at `path` of the shell's script table; empty when missing.
inline std::string shell_script(std::string_view path) {
    const assets::EmbeddedFile* file = assets::shell_scripts.find(path);
    if (file == nullptr) return {};
    return assets::decompress(*file).value_or(std::string());
}

} // namespace ulvo::shell
