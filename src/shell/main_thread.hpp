// The one way work reaches the GTK main thread.
#pragma once

#include <functional>

namespace ulvo::shell {

// Main thread only, once at start: records which thread runs the GTK main loop.
void mark_main_thread();

// Any thread.
bool on_main_thread();

// Any thread. Runs `work` on the main thread from the default main loop; the closure is freed
// there after it ran (or when the loop drops it at exit).
void run_on_main(std::function<void()> work);

} // namespace ulvo::shell
