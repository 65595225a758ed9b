// The answer channel of one command call: exactly one answer, whatever happens.
#pragma once

#include <functional>
#include <string>

#include "bridge/answer.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace ulvo::bridge {

class Reply {
  public:
    // Any thread. Receives the single answer: a JSON value or an error text.
    using Sink = std::function<void(Result<Answer>)>;

    explicit Reply(Sink sink) : m_sink(std::move(sink)) {}
    Reply(Reply&& other) noexcept : m_sink(std::exchange(other.m_sink, nullptr)) {}
    Reply& operator=(Reply&&) = delete;
    Reply(const Reply&) = delete;
    // A call whose reply is dropped unanswered still gets an answer: a page waiting on a
    // promise that never settles would hang.
    ~Reply();

    void resolve(Answer value) { answer(std::move(value)); }
    void reject(std::string text) { answer(Error{std::move(text)}); }
    bool answered() const { return !m_sink; }

  private:
    void answer(Result<Answer> outcome);
    Sink m_sink;
};

} // namespace ulvo::bridge
