// Captures what this process writes to its standard error (the runner's diagnostics) while
// it lives.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.hpp"

namespace ulvo::test {

class CapturedStderr {
  public:
    CapturedStderr() : m_saved(::dup(STDERR_FILENO)) {
        const int fd = ::open((m_dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::fflush(stderr);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStderr() { restore(); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    // Everything written so far; the capture ends.
    std::string text() {
        restore();
        std::ifstream in(m_dir / "stderr");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

  private:
    void restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    TempDir m_dir;
    int m_saved;
};

} // namespace ulvo::test
