// Makes command calls through the real dispatcher and waits for their answers.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "bridge/dispatch.hpp"
#include "support/fake_app.hpp"

namespace ulvo::test {

struct Answer {
    Result<Json> outcome = Error{"no answer"};
    std::thread::id thread;

    // "ok:<compact value>" or "err:<text>", for comparing whole answers in one line.
    std::string text() const {
        return outcome ? "ok:" + outcome->dump() : "err:" + outcome.error();
    }
};

// The value an answer carries, read back when the answer came as text.
inline Result<Json> value_of(const Result<bridge::Answer>& outcome) {
    if (!outcome) return Error{outcome.error()};
    return outcome->value();
}

inline bridge::CommandCall make_call(std::string name, Json args, std::shared_ptr<AppHandle> app,
                                     std::shared_ptr<Window> window,
                                     std::promise<Answer>& promise) {
    return bridge::CommandCall{
        std::move(name), std::move(args), std::move(app), std::move(window),
        bridge::Reply([&promise](Result<bridge::Answer> outcome) {
            promise.set_value(Answer{value_of(outcome), std::this_thread::get_id()});
        })};
}

// One call in flight; its answer can be awaited once.
class PendingCall {
  public:
    PendingCall(std::string name, Json args, std::shared_ptr<AppHandle> app,
                std::shared_ptr<Window> window = std::make_shared<RecordingWindow>())
        : m_promise(std::make_unique<std::promise<Answer>>()), m_future(m_promise->get_future()) {
        bridge::dispatch_command(make_call(std::move(name), std::move(args), std::move(app),
                                           std::move(window), *m_promise));
    }
    bool answered_within(std::chrono::milliseconds wait) {
        return m_future.wait_for(wait) == std::future_status::ready;
    }
    Answer get() {
        if (!answered_within(std::chrono::seconds(30))) return Answer{Error{"timed out"}, {}};
        return m_future.get();
    }

  private:
    std::unique_ptr<std::promise<Answer>> m_promise;
    std::future<Answer> m_future;
};

inline Answer call(std::string name, Json args, std::shared_ptr<AppHandle> app) {
    return PendingCall(std::move(name), std::move(args), std::move(app)).get();
}

} // namespace ulvo::test
