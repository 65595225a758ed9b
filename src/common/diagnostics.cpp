// One whole write per diagnostic line or burst of lines.
#include "common/diagnostics.hpp"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace ulvo {

void write_diagnostic_lines(std::string_view lines) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::size_t done = 0;
    while (done < lines.size()) {
        const ssize_t n = ::write(STDERR_FILENO, lines.data() + done, lines.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // a closed standard error loses the line, never the run
        done += static_cast<std::size_t>(n);
    }
}

void write_diagnostic(std::string_view line) {
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    write_diagnostic_lines(text);
}

} // namespace ulvo
