// Starting children with posix_spawn and draining their pipes with poll.
#include "common/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>

#include "common/files.hpp"
#include "common/text_format.hpp"

namespace ulvo {
namespace {

// Starts child processes with pipes on their outputs and moves the bytes on the calling thread.
// run_collected and start_streamed both go through spawn, which wires the pipes and hands back the
// parent's ends with the process id. run_collected feeds the input and drains both outputs in one
// poll loop before it waits, since a child blocked on a full pipe would not end. A streamed child
// is drained by read_outputs and reaped by wait, or by its destructor if nobody waited. In both
// loops an empty UniqueFd marks a finished stream.
struct Pipe {
    UniqueFd read;
    UniqueFd write;
    bool open() {
        int fds[2];
        // Close-on-exec keeps the original ends out of the child, which gets just the copies made
        // by dup2. A child holding the write end of its own input pipe would never see that input
        // end. On failure errno is left for the caller.
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = UniqueFd(fds[0]);
        write = UniqueFd(fds[1]);
        return true;
    }
};

// Copies the inherited variables and records each name's position, so that a requested value
// replaces its entry in place. With HOME=/a inherited, a request for HOME=/b and an empty X yields
// HOME=/b and "X=".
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
            entries[it->second] = fill("{}={}", name, value);
        } else {
            // Recorded too, so a name requested twice ends up as one entry with the later value.
            index[name] = entries.size();
            entries.push_back(fill("{}={}", name, value));
        }
    }
    return entries;
}

// The result points into the strings' own buffers, so `texts` must outlive it and stay unchanged.
// The extra slot holds the null pointer that ends an argument or environment array.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& text : texts)
        out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// A NUL would silently cut the text handed to the system, so such a request is refused.
bool holds_nul(const ProcessRequest& request) {
    if (has_nul(request.program)) return true;
    if (std::any_of(request.args.begin(), request.args.end(),
                    [](const auto& a) { return has_nul(a); }))
        return true;
    for (const auto& [name, value] : request.env)
        if (has_nul(name) || has_nul(value)) return true;
    return request.working_directory && has_nul(request.working_directory->native());
}

struct Spawned {
    pid_t pid = -1;
    UniqueFd in; // only when standard input is a pipe
    UniqueFd out;
    UniqueFd err;
};

enum class Input { pipe, inherit };

// The user's first question about a child that did not start is which program is missing, so
// the system's text names it ("python3.12: No such file or directory ..."). A working directory
// that cannot be entered is the other cause; its text stays the system's alone.
std::string start_failure_text(const ProcessRequest& request, int error_number) {
    std::string text = os_error_text(error_number);
    if (request.working_directory && ::access(request.working_directory->c_str(), X_OK) != 0)
        return text;
    return fill("{}: {}", request.program, text);
}

// The one place children are started; both kinds of run share it.
Result<Spawned> spawn(const ProcessRequest& request, Input input) {
    if (holds_nul(request)) return Error{std::string(k_nul_in_request_text)};
    Pipe in;
    Pipe out;
    Pipe err;
    // With Input::inherit the input pipe stays unopened, and both of its ends remain empty
    // descriptors.
    if ((input == Input::pipe && !in.open()) || !out.open() || !err.open())
        return Error{os_error_text(errno)};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input == Input::pipe)
        posix_spawn_file_actions_adddup2(&actions, in.read.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);
    // The change happens in the child before the program is loaded: the application's own
    // directory stays as it is, and a relative program path with a slash is resolved from the new
    // one.
    if (request.working_directory)
        posix_spawn_file_actions_addchdir_np(&actions, request.working_directory->c_str());

    // The child starts with default signal handling, whatever the application changed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigset_t empty;
    sigemptyset(&defaults);
    // Loading a program resets caught signals by itself, but an ignored SIGPIPE would stay ignored
    // in the child.
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    // Without these flags both sets are disregarded, and the child would inherit the calling
    // thread's signal mask.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // The program's name goes first because argv[0] is by convention the name the child sees
    // itself called by.
    std::vector<std::string> argv_texts{request.program};
    argv_texts.insert(argv_texts.end(), request.args.begin(), request.args.end());
    std::vector<std::string> env_texts = build_environment(request);
    auto argv = pointers_to(argv_texts);
    auto envp = pointers_to(env_texts);

    Spawned spawned;
    // A plain name such as "python3" is searched for on PATH, while "./tool" is used as a path.
    // Either call returns its error number rather than setting errno.
    const int spawn_error = request.program.find('/') == std::string::npos
                                ? ::posix_spawnp(&spawned.pid, request.program.c_str(), &actions,
                                                 &attributes, argv.data(), envp.data())
                                : ::posix_spawn(&spawned.pid, request.program.c_str(), &actions,
                                                &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawn_error != 0) return Error{start_failure_text(request, spawn_error)};

    // The child's ends stay behind in the local pipes and close on return. If the parent kept a
    // write end of an output open, reading that output would never reach its end.
    spawned.in = std::move(in.write);
    spawned.out = std::move(out.read);
    spawned.err = std::move(err.read);
    return spawned;
}

// A child that ends without reading its input closes the pipe under us; the write must then
// fail with EPIPE instead of raising SIGPIPE, whose default action ends the application.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipe_signal;
    sigset_t previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    // A SIGPIPE raised by a write is sent to the writing thread, so blocking it in this thread is
    // enough.
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    const ssize_t n = ::write(fd, data, size);
    // Saved because the signal calls below may overwrite errno, which the caller inspects to tell
    // a full pipe from a closed one.
    const int write_error = errno;
    if (n < 0 && write_error == EPIPE) {
        // Take the signal our write left pending before the mask is restored.
        const timespec no_wait{};
        // The zero timeout makes this return at once when nothing is pending; just an interruption
        // is tried again.
        while (::sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = write_error;
    return n;
}

// Turns the raw wait status into a ProcessExit. A child that exits with 3 gives exited true and
// status 3; one killed by signal 9 gives exited false, signal 9 and a status still 0, which is why
// success() checks both fields.
Result<ProcessExit> wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return Error{os_error_text(errno)};
    }
    ProcessExit exit;
    if (WIFEXITED(status)) {
        exit.exited = true;
        exit.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exit.signal = WTERMSIG(status);
    }
    return exit;
}

} // namespace

void UniqueFd::reset() {
    if (m_fd >= 0) ::close(m_fd);
    // Clearing the number keeps a second reset or the destructor from closing a descriptor the
    // system has since given to someone else.
    m_fd = -1;
}

Result<std::size_t> read_some(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        // An interrupted read is repeated, so callers may take a failure as final.
        if (errno != EINTR) return Error{os_error_text(errno)};
    }
}

Result<CollectedOutput> run_collected(const ProcessRequest& request) {
    auto spawned = spawn(request, Input::pipe);
    if (!spawned) return Error{std::move(spawned).error()};
    UniqueFd& in = spawned->in;
    UniqueFd& out = spawned->out;
    UniqueFd& err = spawned->err;

    CollectedOutput result;
    const std::string input = request.input.value_or(std::string());
    std::size_t written = 0;
    // An empty text closes the pipe just as nullopt does, and the child sees the end of its input
    // at once. Otherwise the pipe is made non-blocking: a blocking write of a long text could wait
    // for a child that is itself waiting for its output to be drained.
    if (input.empty())
        in.reset();
    else
        ::fcntl(in.get(), F_SETFL, O_NONBLOCK);

    char buffer[65536];
    // An output ends when the last holder of its write end closes it, which can be a process the
    // child started and left running.
    while (out || err || in) {
        pollfd fds[3];
        UniqueFd* owners[3];
        int count = 0;
        // Packs the open descriptors to the front, so an index says nothing about the stream: once
        // `out` is closed, `err` takes slot 0. `owners` records which one each slot belongs to.
        const auto watch = [&](UniqueFd& fd, short events) {
            if (!fd) return;
            owners[count] = &fd;
            fds[count++] = pollfd{fd.get(), events, 0};
        };
        watch(out, POLLIN);
        watch(err, POLLIN);
        watch(in, POLLOUT);
        if (::poll(fds, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < count; ++i) {
            // Hang-ups and errors are reported without being asked for, so any event leads to a
            // read or write, whose result then closes the stream.
            if (fds[i].revents == 0) continue;
            if (owners[i] == &in) {
                const ssize_t n =
                    write_without_sigpipe(in.get(), input.data() + written, input.size() - written);
                // A pipe may take part of the text: after 65536 of 100000 bytes, the next write
                // starts there with 34464 left.
                if (n > 0) written += static_cast<std::size_t>(n);
                // A child that stops reading early must not keep us waiting on its input.
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
                    in.reset();
                continue;
            }
            std::string& sink = owners[i] == &out ? result.out : result.err;
            const auto n = read_some(owners[i]->get(), buffer, sizeof buffer);
            if (n && *n > 0)
                sink.append(buffer, *n);
            else
                owners[i]->reset();
        }
    }

    // Waiting fails only for a child reaped elsewhere (SIGCHLD ignored); like a start failure,
    // it leaves no exit status to judge.
    auto exit = wait_for(spawned->pid);
    if (!exit) return Error{std::move(exit).error()};
    result.exit = *exit;
    return result;
}

Result<StreamedChild> start_streamed(const ProcessRequest& request) {
    auto spawned = spawn(request, Input::inherit);
    if (!spawned) return Error{std::move(spawned).error()};
    return StreamedChild(spawned->pid, std::move(spawned->out), std::move(spawned->err));
}

StreamedChild::~StreamedChild() {
    // The pipes close before the background wait starts, so a child that goes on writing gets a
    // broken pipe instead of blocking on a full one.
    m_out.reset();
    m_err.reset();
    // The id is -1 after a successful wait or a move, and then there is nothing left to reap.
    if (m_pid <= 0) return;
    try {
        // The id is copied because the thread outlives this object. The exception is caught here
        // since one leaving a destructor would end the application.
        std::thread([pid = m_pid] { (void)wait_for(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until the application ends.
    }
}

Result<ProcessExit> StreamedChild::wait() {
    // waitpid treats -1 as "any child", so a second call must stop here or it could take another
    // child's exit status.
    if (m_pid <= 0) return Error{os_error_text(ECHILD)};
    auto exit = wait_for(m_pid);
    // The system may reuse the id once the child is reaped, so it is forgotten. After a failed
    // wait it is kept, and the destructor tries again.
    if (exit) m_pid = -1;
    return exit;
}

Result<void> read_outputs(StreamedChild& child, const OutputSinks& sinks) {
    UniqueFd& out = child.out();
    UniqueFd& err = child.err();
    // A buffer of at least one byte: a read of size 0 returns 0, which would pass for the end of
    // the stream.
    std::vector<char> out_buffer(std::max<std::size_t>(sinks.out_read_size, 1));
    char err_buffer[65536];
    while (out || err) {
        pollfd fds[2];
        UniqueFd* owners[2];
        int count = 0;
        for (UniqueFd* fd : {&out, &err}) {
            if (!*fd) continue;
            owners[count] = fd;
            fds[count++] = pollfd{fd->get(), POLLIN, 0};
        }
        if (::poll(fds, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR) continue;
            // The text is taken first, since closing the descriptors may change errno.
            const std::string text = os_error_text(errno);
            out.reset();
            err.reset();
            return Error{text};
        }
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (owners[i] == &out) {
                const auto n = read_some(out.get(), out_buffer.data(), out_buffer.size());
                // A failure on standard output gives up both streams, as its data would be
                // incomplete.
                if (!n) {
                    out.reset();
                    err.reset();
                    return Error{n.error()};
                }
                if (*n == 0) {
                    out.reset();
                } else if (!sinks.out(std::string_view(out_buffer.data(), *n))) {
                    // Stopping at the sink's request counts as success; what is still unread on
                    // either pipe is dropped.
                    out.reset();
                    err.reset();
                    return {};
                }
            } else {
                const auto n = read_some(err.get(), err_buffer, sizeof err_buffer);
                if (n && *n > 0) {
                    // Standard error is read even without a sink for it, so the child cannot block
                    // on a full pipe. The sink for standard output has no such check and must be
                    // set if the child writes there.
                    if (sinks.err) sinks.err(std::string_view(err_buffer, *n));
                } else {
                    err.reset();
                }
            }
        }
    }
    return {};
}

} // namespace ulvo
