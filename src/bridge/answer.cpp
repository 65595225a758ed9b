// Answers and their envelope, written piece by piece into one text.
#include "bridge/answer.hpp"

namespace ulvo::bridge {

Answer Answer::from_compact_text(std::string text) { return Answer(CompactText{std::move(text)}); }

void Answer::append_compact_text(std::string& out) const {
    if (const auto* value = std::get_if<Json>(&m_form))
        ulvo::append_compact_text(out, *value);
    else
        out += std::get<CompactText>(m_form).text;
}

std::string Answer::compact_text() const {
    std::string out;
    append_compact_text(out);
    return out;
}

std::size_t Answer::text_size() const {
    const auto* given = std::get_if<CompactText>(&m_form);
    return given != nullptr ? given->text.size() : 0;
}

Json Answer::value() const {
    if (const auto* value = std::get_if<Json>(&m_form)) return *value;
    return Json::parse(std::get<CompactText>(m_form).text);
}

std::string envelope_text(const Result<Answer>& outcome, const Json* id) {
    std::string out;
    // A long answer is copied once, into a text that already has its room.
    if (outcome) out.reserve(outcome->text_size() + 32);
    out += '{';
    if (id != nullptr) {
        out += "\"id\":";
        ulvo::append_compact_text(out, *id);
        out += ',';
    }
    if (outcome) {
        out += "\"ok\":";
        outcome->append_compact_text(out);
    } else {
        out += "\"err\":";
        append_json_string(out, outcome.error());
    }
    out += '}';
    return out;
}

} // namespace ulvo::bridge
