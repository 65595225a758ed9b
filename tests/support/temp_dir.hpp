// A fresh directory under the system's temporary folder, removed with its contents.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ulvo::test {

// Creates a uniquely named directory on construction and deletes the whole tree on destruction, so
// anything still using a path inside it must finish first.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ulvo-test-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so `pattern` holds the real name
        // afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& child) const {
        return m_path / child;
    }

  private:
    std::filesystem::path m_path;
};

} // namespace ulvo::test
