// Answers and their envelope, written piece by piece into one text.
#include "bridge/answer.hpp"

#include "common/large_text.hpp"

namespace ulvo::bridge {

Answer Answer::from_writer(std::shared_ptr<const AnswerWriter> writer) {
    return Answer(std::move(writer));
}

void Answer::append_compact_text(std::string& out) const {
    if (const auto* value = std::get_if<Json>(&m_form))
        ulvo::append_compact_text(out, *value);
    else
        std::get<Writer>(m_form)->append_compact_text(out);
}

std::string Answer::compact_text() const {
    std::string out;
    append_compact_text(out);
    return out;
}

std::size_t Answer::size_hint() const {
    const auto* writer = std::get_if<Writer>(&m_form);
    return writer != nullptr ? (*writer)->size_hint() : 0;
}

Json Answer::value() const {
    if (const auto* value = std::get_if<Json>(&m_form)) return *value;
    return Json::parse(compact_text());
}

std::string envelope_text(const Result<Answer>& outcome, const Json* id) {
    std::string out;
    // A long answer is written once, into a text that already has its room; the sixteenth more
    // is for escapes, which the hint leaves out (room never touched costs nothing).
    if (outcome) {
        const std::size_t hint = outcome->size_hint();
        reserve_large_text(out, hint + hint / 16 + 64);
    }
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
