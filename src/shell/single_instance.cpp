// The data folder's instance lock, the socket beside it and the one request a later start makes.
#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "common/app_identity.hpp"
#include "common/files.hpp"
#include "common/text_format.hpp"

namespace ulvo::shell {
namespace {

constexpr const char* k_lock_name = "instance.lock";
constexpr const char* k_socket_name = "instance.socket";
// A later start may meet the first between taking its lock and listening, or while it ends.
constexpr auto k_connect_wait = std::chrono::seconds(10);
// The first answers from its main loop, which may still be busy starting.
constexpr int k_answer_wait_ms = 30000;
constexpr std::size_t k_request_limit = 4096;
constexpr std::string_view k_shown = "shown\n";

std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A field of the request line: its separators cannot occur inside.
std::string field(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n') c = ' ';
    }
    return text;
}

// This start's displays and activation token (Wayland's, else X11 startup notification's).
std::string request_line() {
    std::string token = env_text("XDG_ACTIVATION_TOKEN");
    if (token.empty()) token = env_text("DESKTOP_STARTUP_ID");
    return fill("{}\t{}\t{}\n", field(env_text("DISPLAY")), field(env_text("WAYLAND_DISPLAY")),
                field(token));
}

// The token of a request, kept only when it came from our own displays.
std::string token_for_us(std::string_view line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t') {
            fields.emplace_back();
        } else if (c != '\n') {
            fields.back() += c;
        }
    }
    if (fields.size() != 3) return {};
    const bool ours = fields[0] == env_text("DISPLAY") && fields[1] == env_text("WAYLAND_DISPLAY");
    return ours ? fields[2] : std::string();
}

void say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

bool socket_address(const std::filesystem::path& path, sockaddr_un& address) {
    const std::string text = path.string();
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (text.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// The first start: a socket left by an instance that ended without removing it is replaced (the
// lock says no one listens on it any more).
InstanceLock become_first(const std::filesystem::path& folder, UniqueFd lock) {
    const std::filesystem::path path = folder / k_socket_name;
    sockaddr_un address{};
    if (!socket_address(path, address)) {
        say(fill("[INSTANCE] {}: the path is too long for a socket; a later start cannot ask this "
                 "one to show its window",
                 path.string()));
        return {std::move(lock), UniqueFd()};
    }
    ::unlink(address.sun_path);
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener ||
        ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), SOMAXCONN) != 0) {
        say(fill("[INSTANCE] {}: {}; a later start cannot ask this one to show its window",
                 path.string(), os_error_text(errno)));
        return {std::move(lock), UniqueFd()};
    }
    return {std::move(lock), std::move(listener)};
}

UniqueFd connect_to(const std::filesystem::path& path) {
    sockaddr_un address{};
    if (!socket_address(path, address)) return {};
    UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection || ::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address),
                                 sizeof address) != 0) {
        return {};
    }
    return connection;
}

// The first instance's answer, read until its line ends, it closes (`closed`), or the wait runs
// out.
struct Answer {
    std::string text;
    bool closed = false;
};

Answer answer_of(int connection) {
    Answer answer;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(k_answer_wait_ms);
    while (answer.text.find('\n') == std::string::npos && answer.text.size() < k_request_limit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd waiting{connection, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            answer.closed = true;
            break;
        }
        answer.text.append(buffer, static_cast<std::size_t>(got));
    }
    return answer;
}

// Nothing when the other end closed without an answer: that instance was ending (its lock goes
// with it), and the caller tries again.
std::optional<AnotherInstance> ask_to_show(UniqueFd connection,
                                           const std::filesystem::path& folder) {
    const std::string request = request_line();
    if (::send(connection.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        return std::nullopt;
    }
    const auto [answer, closed] = answer_of(connection.get());
    if (answer == k_shown) {
        return AnotherInstance{0, fill("[INSTANCE] {} already runs with the data folder "
                                       "{}: its window was brought to the front.",
                                       k_product_name, folder.string())};
    }
    if (closed) return std::nullopt;
    return AnotherInstance{1, fill("[INSTANCE] {} already runs with the data folder {}, "
                                   "but it did not answer; a second one would overwrite its data.",
                                   k_product_name, folder.string())};
}

// One later start's request, read as it arrives without holding up the main loop.
struct Request {
    UniqueFd connection;
    std::string line;
    const std::function<void(const std::string&)>* present = nullptr;
};

gboolean on_request(gint fd, GIOCondition /*condition*/, gpointer data) {
    auto* request = static_cast<Request*>(data);
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return G_SOURCE_CONTINUE;
        if (got > 0) request->line.append(buffer, static_cast<std::size_t>(got));
        const bool complete = request->line.find('\n') != std::string::npos;
        if (got <= 0 || complete || request->line.size() > k_request_limit) {
            if (complete) {
                (*request->present)(token_for_us(request->line));
                // A start that gave up waiting has closed its end: nothing to tell it then.
                (void)::send(fd, k_shown.data(), k_shown.size(), MSG_NOSIGNAL);
            }
            return G_SOURCE_REMOVE; // the destroy notify closes the connection
        }
    }
}

void drop_request(gpointer data) { delete static_cast<Request*>(data); }

} // namespace

void InstanceLock::serve(std::function<void(const std::string& activation_token)> present) {
    if (!m_listener) return;
    m_present = std::move(present);
    g_unix_fd_add(
        m_listener.get(), G_IO_IN,
        [](gint fd, GIOCondition /*condition*/, gpointer data) -> gboolean {
            auto* self = static_cast<InstanceLock*>(data);
            for (;;) {
                const int accepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (accepted < 0) {
                    if (errno == EINTR || errno == ECONNABORTED) continue;
                    return G_SOURCE_CONTINUE;
                }
                auto* request = new Request{UniqueFd(accepted), {}, &self->m_present};
                g_unix_fd_add_full(G_PRIORITY_DEFAULT, accepted,
                                   static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                   on_request, request, drop_request);
            }
        },
        this);
}

std::variant<InstanceLock, AnotherInstance> claim_data_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path lock_path = folder / k_lock_name;
    UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock) {
        say(fill("[INSTANCE] {}: {}; nothing keeps a second instance from using the same data",
                 lock_path.string(), os_error_text(errno)));
        return InstanceLock();
    }
    const auto deadline = std::chrono::steady_clock::now() + k_connect_wait;
    for (;;) {
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            return become_first(folder, std::move(lock));
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            say(fill("[INSTANCE] {}: {}; nothing keeps a second instance from using the same data",
                     lock_path.string(), os_error_text(errno)));
            return InstanceLock();
        }
        if (UniqueFd connection = connect_to(folder / k_socket_name); connection) {
            if (auto other = ask_to_show(std::move(connection), folder)) return *std::move(other);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return AnotherInstance{1, fill("[INSTANCE] {} already runs with the data "
                                           "folder {}, but it cannot be reached; a second one "
                                           "would overwrite its data.",
                                           k_product_name, folder.string())};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace ulvo::shell
