// One whole write per diagnostic line or burst of lines.
#include "common/diagnostics.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>
#include <string>

namespace ulvo {

namespace {

// A standard error whose reader has gone makes write fail with EPIPE; unblocked, the SIGPIPE
// it raises would end the application, so it is blocked on this thread and, when raised,
// taken before the mask is restored.
class SigpipeBlocked {
  public:
    SigpipeBlocked() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~SigpipeBlocked() {
        if (m_raised) {
            const timespec no_wait{};
            while (::sigtimedwait(&m_pipe, nullptr, &no_wait) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;
    void raised() { m_raised = true; }

  private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_raised = false;
};

} // namespace

void write_diagnostic_lines(std::string_view lines) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    SigpipeBlocked blocked;
    std::size_t done = 0;
    while (done < lines.size()) {
        const ssize_t n = ::write(STDERR_FILENO, lines.data() + done, lines.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE) blocked.raised();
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
