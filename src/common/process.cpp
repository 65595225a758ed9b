// Starting children with posix_spawn and draining their pipes with poll.
#include "common/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "common/files.hpp"

extern char** environ;

namespace ulvo {
namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() { close_both(); }
    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void close_fd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    void close_both() {
        close_fd(read);
        close_fd(write);
    }
};

std::vector<std::string> build_environment(const ProcessRequest& request) {
    std::vector<std::string> entries;
    std::map<std::string, std::size_t> index;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        index[entry.substr(0, eq)] = entries.size();
        entries.push_back(entry);
    }
    for (const auto& [name, value] : request.env) {
        const auto it = index.find(name);
        if (it != index.end()) {
            entries[it->second] = name + "=" + value;
        } else {
            index[name] = entries.size();
            entries.push_back(name + "=" + value);
        }
    }
    return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

Result<CollectedOutput> run_collected(const ProcessRequest& request) {
    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) return Error{os_error_text(errno)};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    if (request.working_directory)
        posix_spawn_file_actions_addchdir_np(&actions, request.working_directory->c_str());

    // The child starts with default signal handling, whatever the application changed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv_texts{request.program};
    argv_texts.insert(argv_texts.end(), request.args.begin(), request.args.end());
    std::vector<std::string> env_texts = build_environment(request);
    auto argv = pointers_to(argv_texts);
    auto envp = pointers_to(env_texts);

    pid_t pid = -1;
    const int spawn_error =
        request.program.find('/') == std::string::npos
            ? ::posix_spawnp(&pid, request.program.c_str(), &actions, &attributes, argv.data(), envp.data())
            : ::posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawn_error != 0) return Error{os_error_text(spawn_error)};

    Pipe::close_fd(in.read);
    Pipe::close_fd(out.write);
    Pipe::close_fd(err.write);

    CollectedOutput result;
    const std::string input = request.input.value_or(std::string());
    std::size_t written = 0;
    if (input.empty()) Pipe::close_fd(in.write);
    else ::fcntl(in.write, F_SETFL, O_NONBLOCK);

    char buffer[65536];
    while (out.read >= 0 || err.read >= 0 || in.write >= 0) {
        pollfd fds[3];
        int count = 0;
        const auto watch = [&](int fd, short events) {
            if (fd >= 0) fds[count++] = pollfd{fd, events, 0};
        };
        watch(out.read, POLLIN);
        watch(err.read, POLLIN);
        watch(in.write, POLLOUT);
        if (::poll(fds, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in.write) {
                const ssize_t n = ::write(in.write, input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                // A child that stops reading early must not keep us waiting on its input.
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
                    Pipe::close_fd(in.write);
                continue;
            }
            int& fd = fds[i].fd == out.read ? out.read : err.read;
            std::string& sink = fds[i].fd == out.read ? result.out : result.err;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) sink.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN)) Pipe::close_fd(fd);
        }
    }

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exit.exited = true;
        result.exit.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exit.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace ulvo
