// Argument decoding by camelCase key, and the turning of handler results into answers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridge/answer.hpp"
#include "bridge/reply.hpp"
#include "common/json.hpp"
#include "common/result.hpp"
#include "common/text_format.hpp"
#include "workspace/config.hpp"
#include "workspace/records.hpp"

namespace ulvo::bridge {

inline std::string argument_error(std::string_view command, std::string_view key,
                                  std::string_view detail) {
    return fill("invalid args `{}` for command `{}`: {}", key, command, detail);
}

// The value under `key`, or nullptr when the arguments are not an object holding it.
inline const Json* find_argument(const Json& args, std::string_view key) {
    if (!args.is_object()) return nullptr;
    const auto it = args.find(std::string(key));
    return it == args.end() ? nullptr : &*it;
}

template <class T> inline constexpr bool is_optional_argument = false;
template <class T> inline constexpr bool is_optional_argument<std::optional<T>> = true;

template <class T>
Result<T> decode_argument(const Json& args, std::string_view command, std::string_view key) {
    const Json* value = find_argument(args, key);
    if constexpr (is_optional_argument<T>) {
        // Absence, null and arguments that are no object all mean "none" here.
        if (value == nullptr || value->is_null()) return T{};
        auto decoded = workspace::read_value<typename T::value_type>(*value);
        if (!decoded) return Error{argument_error(command, key, decoded.error())};
        return T{std::move(*decoded)};
    } else {
        if (value == nullptr)
            return Error{argument_error(command, key,
                                        fill("command {} missing required key {}", command, key))};
        auto decoded = workspace::read_value<T>(*value);
        if (!decoded) return Error{argument_error(command, key, decoded.error())};
        return decoded;
    }
}

template <class T> inline constexpr bool is_record_list = false;
template <class Record>
inline constexpr bool is_record_list<std::vector<Record>> = workspace::is_record_v<Record>;

// Declared together so that lists and optionals of any answer type find each other.
inline Json to_answer(const Json& value) { return value; }
inline Json to_answer(const std::string& text) { return text; }
inline Json to_answer(bool value) { return value; }
inline Json to_answer(std::int32_t value) { return value; }
template <class T> Json to_answer(const std::optional<T>& value);
template <class T> Json to_answer(const std::vector<T>& items);
template <class Record> Json to_answer(const Record& record);

template <class T> Json to_answer(const std::optional<T>& value) {
    return value ? to_answer(*value) : Json(nullptr);
}
template <class T> Json to_answer(const std::vector<T>& items) {
    Json array = Json::array();
    for (const auto& item : items)
        array.push_back(to_answer(item));
    return array;
}
// Records and the settings record.
template <class Record> Json to_answer(const Record& record) { return workspace::to_json(record); }

// A list of records that writes its compact text straight into the envelope: the same bytes as
// its value, without the value and without a text of its own to copy.
template <class Record> class RecordListWriter final : public AnswerWriter {
  public:
    explicit RecordListWriter(std::vector<Record> records) : m_records(std::move(records)) {}
    std::size_t size_hint() const override { return workspace::compact_list_size_hint(m_records); }
    void append_compact_text(std::string& out) const override {
        workspace::append_compact_list(out, m_records);
    }

  private:
    std::vector<Record> m_records;
};

// The answer of a handler's success value. A list of records (a whole store, the chat history)
// keeps its records until the envelope is written.
template <class T> Answer make_answer(T&& value) {
    using Value = std::remove_cvref_t<T>;
    if constexpr (is_record_list<Value>)
        return Answer::from_writer(
            std::make_shared<RecordListWriter<typename Value::value_type>>(std::forward<T>(value)));
    else
        return to_answer(value);
}

template <class T> inline constexpr bool is_result = false;
template <class T> inline constexpr bool is_result<Result<T>> = true;

// A handler's outcome as its one reply: a success value becomes its answer, an error text the
// error answer unchanged.
template <class R> void answer_with(Reply& reply, R&& result) {
    using Value = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<Value, Result<void>>) {
        if (result)
            reply.resolve(nullptr);
        else
            reply.reject(std::forward<R>(result).error());
    } else if constexpr (is_result<Value>) {
        if (result)
            reply.resolve(make_answer(*std::forward<R>(result)));
        else
            reply.reject(std::forward<R>(result).error());
    } else {
        reply.resolve(make_answer(std::forward<R>(result)));
    }
}

} // namespace ulvo::bridge
