// A success answer on its way out, and the envelope text that carries it to the caller. Long
// record lists write their compact text themselves, straight into the envelope's text, so no
// value tree is built for them and their text is never copied.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/json.hpp"
#include "common/result.hpp"

namespace ulvo::bridge {

// A value that writes its own compact text (the same bytes as to_compact_text of its value).
class AnswerWriter {
  public:
    virtual ~AnswerWriter() = default;
    // About how long the text is: the envelope reserves this much room at once. A text that
    // turns out longer is still written whole, only with a reallocation.
    virtual std::size_t size_hint() const = 0;
    virtual void append_compact_text(std::string& out) const = 0;
};

class Answer {
  public:
    // Whatever makes a JSON value makes an answer (null, a text, a number, a value itself).
    template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Answer> && std::is_constructible_v<Json, T&&>)
        // Implicit by design; the constraint keeps it from standing in for copy and move.
        // NOLINTNEXTLINE(google-explicit-constructor,bugprone-forwarding-reference-overload)
        Answer(T&& value)
        : m_form(std::in_place_type<Json>, std::forward<T>(value)) {}
    static Answer from_writer(std::shared_ptr<const AnswerWriter> writer);

    // Appends the compact text: the value written, or the writer's text.
    void append_compact_text(std::string& out) const;
    std::string compact_text() const;
    // The writer's size hint (0 for a value, whose length is known only once written).
    std::size_t size_hint() const;
    // The value itself (a writer's text is parsed back); for callers that look inside.
    Json value() const;

  private:
    using Writer = std::shared_ptr<const AnswerWriter>;
    explicit Answer(Writer writer) : m_form(std::move(writer)) {}
    std::variant<Json, Writer> m_form;
};

// Any thread. {"ok":VALUE} or {"err":"TEXT"}, with "id":ID first when an id is given: the same
// bytes as the compact text of that object.
std::string envelope_text(const Result<Answer>& outcome, const Json* id = nullptr);

} // namespace ulvo::bridge
