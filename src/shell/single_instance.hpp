// One running application per user's data folder: the first start holds a lock in the folder and
// listens beside it; a later start (from any display or session with the same folder) asks it to
// bring its window to the front and ends, instead of rewriting the first one's history.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "common/process.hpp"

namespace ulvo::shell {

// The folder's lock, held for the life of the process (the system lets go of it when the process
// ends, however it ends), and the socket on which later starts ask to be shown the window.
class InstanceLock {
  public:
    InstanceLock() = default; // unguarded: the lock could not be taken (see claim_data_folder)
    InstanceLock(UniqueFd lock, UniqueFd listener)
        : m_lock(std::move(lock)), m_listener(std::move(listener)) {}

    // Main thread only, once the window exists; the lock then stays where it is for the life of
    // the main loop. `present` runs on the main thread for each later start, with the activation
    // token it brought (empty when none, or when it started on another display than ours, where
    // its token means nothing); the later start is answered after.
    void serve(std::function<void(const std::string& activation_token)> present);

  private:
    UniqueFd m_lock;
    UniqueFd m_listener;
    std::function<void(const std::string&)> m_present;
};

// Why this start must not go on: another instance owns the folder.
struct AnotherInstance {
    int exit_status = 0; // 0 once the other one has shown its window
    std::string message; // the line for standard error
};

// Main thread only, at start before anything reads or writes the folder. Either this process is
// the folder's instance (the lock; a lock that cannot be taken at all, as on a file system
// without locks, leaves the start unguarded after a line on standard error), or another one is,
// and it has been asked to show its window.
std::variant<InstanceLock, AnotherInstance> claim_data_folder(const std::filesystem::path& folder);

} // namespace ulvo::shell
