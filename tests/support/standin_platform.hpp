// The stand-in platform laid out for one test: a platform root under HOME whose entries link
// to standins/platform, an application directory one level below it, and a bin directory whose
// python3 and python3.12 are the real interpreter (a pyenv shim goes by the name it was called
// with, so it cannot be linked).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/process.hpp"

namespace ulvo::test {

// The interpreter python3 names on PATH, resolved once.
inline std::filesystem::path real_python() {
    static const std::filesystem::path path = [] {
        const auto run = run_collected(
            {"python3", {"-c", "import sys; print(sys.executable, end='')"}, {}, {}, {}});
        return run && run->exit.success() ? std::filesystem::path(run->out)
                                          : std::filesystem::path();
    }();
    return path;
}

class StandinPlatform {
  public:
    // Lays the root out at $HOME/Documents/ULVO/Vexil/ulvo-platform, the bin directory beside HOME.
    explicit StandinPlatform(const std::filesystem::path& home)
        : m_root(home / "Documents" / "ULVO" / "Vexil" / "ulvo-platform"),
          m_bin(home.parent_path() / "bin") {
        namespace fs = std::filesystem;
        const fs::path source = ULVO_STANDIN_PLATFORM;
        fs::create_directories(m_root);
        // Children are linked, not the directory, so what the platform writes stays here.
        for (const char* entry : {"src", "scripts", "ulvo.sh"})
            fs::create_symlink(source / entry, m_root / entry);
        fs::create_directories(app_dir());
        fs::create_symlink(source / "src", app_dir() / "src");
        fs::create_directories(m_bin);
        for (const char* name : {"python3", "python3.12"})
            fs::create_symlink(real_python(), m_bin / name);
    }

    const std::filesystem::path& root() const { return m_root; }
    // Where the application runs: ../ulvo.sh is the root's launcher.
    std::filesystem::path app_dir() const { return m_root / "desktop"; }
    const std::filesystem::path& bin() const { return m_bin; }
    // PATH with the bin directory first.
    std::string path_value() const {
        const char* path = std::getenv("PATH");
        return m_bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    }

  private:
    std::filesystem::path m_root;
    std::filesystem::path m_bin;
};

// The calls the stand-in recorded in ULVO_STANDIN_RECORD's file, one JSON object each.
inline std::vector<Json> recorded_calls(const std::filesystem::path& file) {
    std::vector<Json> calls;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        calls.push_back(Json::parse(line));
    return calls;
}

} // namespace ulvo::test
