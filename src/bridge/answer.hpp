// A success answer on its way out, and the envelope text that carries it to the caller. Long
// record lists arrive as their compact text, written straight from the records, so no value
// tree is built for them and none is ever copied into the envelope.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/json.hpp"
#include "common/result.hpp"

namespace ulvo::bridge {

class Answer {
  public:
    // Whatever makes a JSON value makes an answer (null, a text, a number, a value itself).
    template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Answer> && std::is_constructible_v<Json, T&&>)
        // NOLINTNEXTLINE(google-explicit-constructor)
        Answer(T&& value)
        : m_form(std::in_place_type<Json>, std::forward<T>(value)) {}
    // `text` must be the compact text of one JSON value, as to_compact_text writes it.
    static Answer from_compact_text(std::string text);

    // Appends the compact text: the value written, or the text as it was given.
    void append_compact_text(std::string& out) const;
    std::string compact_text() const;
    // Length of a given text (0 for a value, whose length is known only once written).
    std::size_t text_size() const;
    // The value itself (a given text is parsed back); for callers that look inside.
    Json value() const;

  private:
    struct CompactText {
        std::string text;
    };
    explicit Answer(CompactText text) : m_form(std::move(text)) {}
    std::variant<Json, CompactText> m_form;
};

// Any thread. {"ok":VALUE} or {"err":"TEXT"}, with "id":ID first when an id is given: the same
// bytes as the compact text of that object.
std::string envelope_text(const Result<Answer>& outcome, const Json* id = nullptr);

} // namespace ulvo::bridge
