// Child processes started from argument vectors (never a composed shell text): collected runs,
// whose two outputs are gathered in full, and streamed runs, whose pipes the caller reads
// while the child runs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace ulvo {

// The start failure of a request holding a NUL, which no argument or variable can carry.
inline constexpr std::string_view k_nul_in_request_text = "nul byte found in provided data";

struct ProcessRequest {
    std::string program; // looked up on PATH when it holds no slash
    std::vector<std::string> args;
    // Added to the inherited environment or replacing a variable of it, in order; a value
    // may be empty and is still set.
    std::vector<std::pair<std::string, std::string>> env;
    std::optional<std::filesystem::path> working_directory;
    // Collected runs only: written to the child's standard input, which is then closed;
    // nullopt closes it at once. A streamed child shares the application's standard input.
    std::optional<std::string> input;
};

struct ProcessExit {
    bool exited = false; // ended by itself; otherwise killed by `signal`
    int status = 0;
    int signal = 0;
    bool success() const { return exited && status == 0; }
};

struct CollectedOutput {
    ProcessExit exit;
    std::string out; // raw bytes of standard output
    std::string err; // raw bytes of standard error
};

// Runs the child to its end, reading both outputs at once so that neither pipe can stall
// it. The error is the start failure's text (the operating system's description, after the
// program's name and ": " unless the working directory is what failed), or the text of a
// failed wait for the child's exit status.
Result<CollectedOutput> run_collected(const ProcessRequest& request);

// An owned file descriptor.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void reset();
    // Gives the descriptor up, for a caller that closes it itself to see close's error.
    int release() { return std::exchange(m_fd, -1); }

  private:
    int m_fd = -1;
};

// One blocking read: the number of bytes read, 0 at the end of the stream, or the system's
// error text.
Result<std::size_t> read_some(int fd, char* buffer, std::size_t size);

// A child running with the application's standard input and its standard output and error
// on pipes. Any thread, but one thread at a time.
class StreamedChild {
  public:
    StreamedChild(pid_t pid, UniqueFd out, UniqueFd err)
        : m_pid(pid), m_out(std::move(out)), m_err(std::move(err)) {}
    StreamedChild(StreamedChild&& other) noexcept
        : m_pid(std::exchange(other.m_pid, -1)), m_out(std::move(other.m_out)),
          m_err(std::move(other.m_err)) {}
    StreamedChild& operator=(StreamedChild&&) = delete;
    StreamedChild(const StreamedChild&) = delete;
    StreamedChild& operator=(const StreamedChild&) = delete;
    // Closes the pipes that are still held; a child that was never waited for is reaped in
    // the background so that an early answer leaves no zombie behind.
    ~StreamedChild();

    // The read ends; a reader thread may take one over with std::move.
    UniqueFd& out() { return m_out; }
    UniqueFd& err() { return m_err; }

    // Blocks until the child has ended. The error is the system's text.
    Result<ProcessExit> wait();

  private:
    pid_t m_pid;
    UniqueFd m_out;
    UniqueFd m_err;
};

// Starts the child; the error is the start failure's text, as for run_collected.
// `request.input` is not used.
Result<StreamedChild> start_streamed(const ProcessRequest& request);

// What the reading of a streamed child's two outputs does with each read.
struct OutputSinks {
    std::size_t out_read_size = 8192;
    // Each read of standard output; returning false stops all reading at once.
    std::function<bool(std::string_view)> out;
    // Each read of standard error; a read error there only ends that stream.
    std::function<void(std::string_view)> err;
};

// Reads both outputs as they come, without threads, until each is at its end or a sink
// stops it, so a child that writes much to one never blocks on the other. Closes both pipes.
// The error is the system's text of a failed read of standard output.
Result<void> read_outputs(StreamedChild& child, const OutputSinks& sinks);

} // namespace ulvo
