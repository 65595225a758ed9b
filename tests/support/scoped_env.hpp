// Environment variables and the working directory changed for one test and put back after it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace ulvo::test {

// Both guards here save a piece of process-wide state, change it in the constructor and put it
// back in the destructor. Nested guards unwind correctly because destructors run in reverse order.
class ScopedEnv {
  public:
    // nullopt unsets the variable.
    ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name)) {
        // Copied into a string before the change, since setenv or unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv(m_name.c_str())) m_old = old;
        if (value)
            ::setenv(m_name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string m_name;
    // Empty when the variable was not set, which the destructor restores by unsetting it; a
    // variable set to "" is put back as "".
    std::optional<std::string> m_old;
};

class ScopedWorkingDir {
  public:
    explicit ScopedWorkingDir(const std::filesystem::path& dir)
        : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedWorkingDir() {
        // The overload taking an error code keeps a failed restore from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::current_path(m_old, ignored);
    }
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

  private:
    std::filesystem::path m_old;
};

} // namespace ulvo::test
