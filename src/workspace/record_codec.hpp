// One field table per record drives every JSON form: the value, the pretty text, the object
// and array forms of the text reader, and the value reader. Include only where a record's
// table is defined and its forms are instantiated.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"
#include "workspace/json_text_reader.hpp"
#include "workspace/records.hpp"

namespace ulvo::workspace {

template <class Record, class Member> struct Field {
    std::string_view key;
    Member Record::*member;
    bool omit_when_absent = false; // an absent optional writes no member instead of null
};

template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member,
                                      bool omit_when_absent = false) {
    return {key, member, omit_when_absent};
}

// Specialized next to each record: `name`, `fields` (a tuple of Field in declaration order)
// and `fills_missing` (missing keys and short arrays take zero values instead of failing).
template <class Record> struct RecordInfo;

// ---- one codec per field type ------------------------------------------------------------

template <class T> struct FieldCodec;

template <class T> inline constexpr bool is_optional_v = false;
template <class T> inline constexpr bool is_optional_v<std::optional<T>> = true;

template <class Integer> void append_decimal(std::string& out, Integer value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

inline Result<void> type_error(const Json& found, std::string_view expected) {
    return Error{invalid_type(describe_value(found), expected)};
}

template <> struct FieldCodec<std::string> {
    static Json write(const std::string& v) { return v; }
    // Unchecked: the list writers check the whole text they wrote (append_compact_list).
    static void append_compact(std::string& out, const std::string& v) {
        append_json_string_unchecked(out, v);
    }
    static std::size_t size_hint(const std::string& v) { return v.size() + 2; }
    static bool read(JsonTextReader& r, std::string& out) { return r.read_string(out, "a string"); }
    static Result<void> read(const Json& v, std::string& out) {
        if (!v.is_string()) return type_error(v, "a string");
        out = v.get_ref<const std::string&>();
        return {};
    }
};

template <> struct FieldCodec<bool> {
    static Json write(bool v) { return v; }
    static void append_compact(std::string& out, bool v) { out += v ? "true" : "false"; }
    static std::size_t size_hint(bool) { return 5; }
    static bool read(JsonTextReader& r, bool& out) { return r.read_bool(out, "a boolean"); }
    static Result<void> read(const Json& v, bool& out) {
        if (!v.is_boolean()) return type_error(v, "a boolean");
        out = v.get<bool>();
        return {};
    }
};

template <> struct FieldCodec<std::int32_t> {
    static Json write(std::int32_t v) { return v; }
    static void append_compact(std::string& out, std::int32_t v) { append_decimal(out, v); }
    static std::size_t size_hint(std::int32_t) { return 11; }
    static bool read(JsonTextReader& r, std::int32_t& out) {
        JsonNumber n;
        if (!r.read_number(n, "i32")) return false;
        const auto error = check(n, out);
        return error ? r.fail_here(*error) : true;
    }
    static Result<void> read(const Json& v, std::int32_t& out) {
        JsonNumber n;
        if (v.is_number_unsigned()) {
            n.u = v.get<std::uint64_t>();
        } else if (v.is_number_integer()) {
            n.kind = JsonNumber::Kind::signed_int;
            n.i = v.get<std::int64_t>();
        } else if (v.is_number_float()) {
            n.kind = JsonNumber::Kind::floating;
            n.f = v.get<double>();
        } else {
            return type_error(v, "i32");
        }
        if (const auto error = check(n, out)) return Error{*error};
        return {};
    }

  private:
    static std::optional<std::string> check(const JsonNumber& n, std::int32_t& out) {
        constexpr auto lo = std::numeric_limits<std::int32_t>::min();
        constexpr auto hi = std::numeric_limits<std::int32_t>::max();
        switch (n.kind) {
        case JsonNumber::Kind::unsigned_int:
            if (n.u > static_cast<std::uint64_t>(hi))
                return invalid_value(describe_unsigned(n.u), "i32");
            out = static_cast<std::int32_t>(n.u);
            return std::nullopt;
        case JsonNumber::Kind::signed_int:
            if (n.i < lo || n.i > hi) return invalid_value(describe_integer(n.i), "i32");
            out = static_cast<std::int32_t>(n.i);
            return std::nullopt;
        case JsonNumber::Kind::floating:
            break;
        }
        return invalid_type(describe_float(n.f), "i32");
    }
};

template <> struct FieldCodec<std::uint64_t> {
    static Json write(std::uint64_t v) { return v; }
    static void append_compact(std::string& out, std::uint64_t v) { append_decimal(out, v); }
    static std::size_t size_hint(std::uint64_t) { return 20; }
};

template <> struct FieldCodec<double> {
    // Non-finite values have no JSON number: they are written as null.
    static Json write(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
    static void append_compact(std::string& out, double v) { append_compact_text(out, write(v)); }
    static std::size_t size_hint(double) { return 24; }
    static bool read(JsonTextReader& r, double& out) {
        JsonNumber n;
        if (!r.read_number(n, "f64")) return false;
        switch (n.kind) {
        case JsonNumber::Kind::unsigned_int:
            out = static_cast<double>(n.u);
            break;
        case JsonNumber::Kind::signed_int:
            out = static_cast<double>(n.i);
            break;
        case JsonNumber::Kind::floating:
            out = n.f;
            break;
        }
        return true;
    }
    static Result<void> read(const Json& v, double& out) {
        if (!v.is_number()) return type_error(v, "f64");
        out = v.get<double>();
        return {};
    }
};

template <> struct FieldCodec<Json> {
    static Json write(const Json& v) { return v; }
    static void append_compact(std::string& out, const Json& v) { append_compact_text(out, v); }
    static std::size_t size_hint(const Json&) { return 16; }
    static Result<void> read(const Json& v, Json& out) {
        out = v;
        return {};
    }
};

namespace detail {
template <class Record> struct FieldLayout;
template <class Record>
bool read_record(JsonTextReader& r, Record& out, FieldLayout<Record>* layout = nullptr);
template <class Record>
bool read_opened_object(JsonTextReader& r, Record& out, FieldLayout<Record>* layout);
} // namespace detail

template <class T> struct FieldCodec<std::vector<T>> {
    static Json write(const std::vector<T>& items) {
        Json array = Json::array();
        for (const auto& item : items)
            array.push_back(FieldCodec<T>::write(item));
        return array;
    }
    static void append_compact(std::string& out, const std::vector<T>& items) {
        out += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) out += ',';
            FieldCodec<T>::append_compact(out, items[i]);
        }
        out += ']';
    }
    static std::size_t size_hint(const std::vector<T>& items) {
        std::size_t size = 2 + items.size();
        for (const auto& item : items)
            size += FieldCodec<T>::size_hint(item);
        return size;
    }
    // `whole_text`: the list is the text's only value, so the elements still to come fill the
    // rest of the text.
    static bool read(JsonTextReader& r, std::vector<T>& out, bool whole_text = false) {
        const int c = r.skip_whitespace();
        if (c < 0) return r.fail_peek("EOF while parsing a value");
        if (c != '[') return r.fail_invalid_type("a sequence");
        const std::size_t start = r.index();
        r.eat();
        out.clear();
        bool first = true;
        // Elements that are records share what the one before showed of their layout.
        constexpr bool records = requires { RecordInfo<T>::fields; };
        [[maybe_unused]] std::conditional_t<records, detail::FieldLayout<T>, char> layout{};
        for (;;) {
            // The bytes up to the next record's opening brace, where they are the usual ones.
            bool opened = false;
            if constexpr (records) opened = !first && layout.take_between_records(r);
            if (!opened) {
                const std::size_t before = r.index();
                const bool was_first = first;
                bool has = false;
                if (!r.next_element(first, has)) return false;
                if (!has) break;
                if constexpr (records) {
                    if (!was_first) layout.learn_between_records(r, before);
                }
            }
            if (whole_text && out.size() == k_sampled) reserve_rest(r, out, start);
            if constexpr (records) {
                T& element = out.emplace_back();
                if (!(opened ? detail::read_opened_object(r, element, &layout)
                             : detail::read_record(r, element, &layout)))
                    return false;
            } else {
                if (!FieldCodec<T>::read(r, out.emplace_back())) return false;
            }
        }
        return r.end_array();
    }
    static Result<void> read(const Json& v, std::vector<T>& out) {
        if (!v.is_array()) return type_error(v, "a sequence");
        out.clear();
        out.reserve(v.size());
        for (const auto& element : v) {
            auto done = FieldCodec<T>::read(element, out.emplace_back());
            if (!done) return done;
        }
        return {};
    }

  private:
    // A store file's list grows to 100,000 records and more: growing the vector by doubling
    // moves every record about once more and touches fresh memory at each step. Once a few
    // elements are read, room for the rest is reserved from their average length. Elements
    // that later turn out longer leave room unused that is never touched; the room is capped
    // at twice the text's size, for first elements much shorter than the rest.
    static constexpr std::size_t k_sampled = 16;
    static void reserve_rest(const JsonTextReader& r, std::vector<T>& out, std::size_t start) {
        const std::size_t sampled_bytes = r.index() - start;
        const std::size_t rest = r.size() - r.index();
        std::size_t expected = k_sampled + rest / (sampled_bytes / k_sampled + 1);
        expected += expected / 16;
        expected = std::min(expected, 2 * r.size() / sizeof(T) + k_sampled);
        if (expected > out.capacity()) out.reserve(expected);
    }
};

template <class T> struct FieldCodec<std::optional<T>> {
    static Json write(const std::optional<T>& v) {
        return v ? FieldCodec<T>::write(*v) : Json(nullptr);
    }
    static void append_compact(std::string& out, const std::optional<T>& v) {
        if (v)
            FieldCodec<T>::append_compact(out, *v);
        else
            out += "null";
    }
    static std::size_t size_hint(const std::optional<T>& v) {
        return v ? FieldCodec<T>::size_hint(*v) : 4;
    }
    static bool read(JsonTextReader& r, std::optional<T>& out) {
        bool was_null = false;
        if (!r.read_null(was_null)) return false;
        if (was_null) {
            out.reset();
            return true;
        }
        return FieldCodec<T>::read(r, out.emplace());
    }
    static Result<void> read(const Json& v, std::optional<T>& out) {
        if (v.is_null()) {
            out.reset();
            return {};
        }
        return FieldCodec<T>::read(v, out.emplace());
    }
};

// ---- the record forms ---------------------------------------------------------------------

namespace detail {

template <class Record, class F> void for_each_field(F&& f) {
    std::apply([&](const auto&... fields) { (f(fields), ...); }, RecordInfo<Record>::fields);
}

template <class Record>
constexpr std::size_t field_count =
    std::tuple_size_v<std::decay_t<decltype(RecordInfo<Record>::fields)>>;

// Calls f with the index-th field of the table.
template <class Record, class F> void with_field(std::size_t index, F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((index == I ? (f(std::get<I>(RecordInfo<Record>::fields)), 0) : 0), ...);
    }
    (std::make_index_sequence<field_count<Record>>{});
}

template <class Record> std::size_t field_index(std::string_view key) {
    std::size_t index = 0;
    std::size_t found = field_count<Record>;
    for_each_field<Record>([&](const auto& f) {
        if (found == field_count<Record> && f.key == key) found = index;
        ++index;
    });
    return found;
}

// Files we wrote list the fields in declaration order: the field after the last one read is
// tried first, then the whole table.
template <class Record> std::size_t field_index(std::string_view key, std::size_t likely) {
    if (likely < field_count<Record>) {
        bool hit = false;
        with_field<Record>(likely, [&](const auto& f) { hit = f.key == key; });
        if (hit) return likely;
    }
    return field_index<Record>(key);
}

template <class Record> std::string struct_name() {
    return fill("struct {}", RecordInfo<Record>::name);
}

// The records of a list are laid out alike: the bytes between one field's value and the next
// one's (a comma, the line break and indentation, the key, the colon and a space) are the same
// in every record, and so are those between the last value and the closing brace, and between
// one record and the next one's opening brace. They are kept from the last record that was
// read the long way, and compared whole at the next record's cursor: where they match, the
// long way would have accepted exactly them and stopped where they end. Empty: not seen yet.
template <class Record> struct FieldLayout {
    std::array<std::string_view, field_count<Record>> before_value{};
    std::string_view before_closing;  // white space only
    std::string_view between_records; // from after a closing brace to the next opening one

    // Takes `known` bytes at the cursor where they stand there.
    static bool take(JsonTextReader& r, std::string_view known) {
        return !known.empty() && r.take_literal(known);
    }
    bool take_between_records(JsonTextReader& r) const { return take(r, between_records); }
    // After the long way to the element at the cursor, from `from`.
    void learn_between_records(JsonTextReader& r, std::size_t from) {
        if (r.skip_whitespace() == '{') between_records = r.text_between(from, r.index() + 1);
    }
    // After the last field: up to the closing brace, if that is what follows.
    void skip_to_closing(JsonTextReader& r) {
        if (take(r, before_closing)) return;
        const std::size_t from = r.index();
        if (r.skip_whitespace() == '}') before_closing = r.text_between(from, r.index());
    }
};

// `layout`, where given, is what the records before this one showed (see FieldLayout).
template <class Record>
bool read_object(JsonTextReader& r, Record& out, FieldLayout<Record>* layout) {
    constexpr std::size_t n = field_count<Record>;
    std::array<bool, n> seen{};
    bool first = true;
    // Files we wrote list every field in declaration order under its plain name: while the
    // keys come that way, each is matched in place and read by its own codec, with no lookup.
    // The first key that differs is left at the cursor for the general loop below.
    enum class Next { key, key_at_cursor, closed } next = Next::key;
    std::size_t in_order = 0;
    bool ok = true;
    const auto read_in_order = [&]<std::size_t I>() __attribute__((always_inline)) {
        constexpr const auto& f = std::get<I>(RecordInfo<Record>::fields);
        using Member = std::decay_t<decltype(out.*(f.member))>;
        if (!layout || !FieldLayout<Record>::take(r, layout->before_value[I])) {
            const std::size_t before = r.index();
            bool has = false;
            if (!r.next_key(first, has)) {
                ok = false;
                return false;
            }
            if (!has) {
                next = Next::closed;
                return false;
            }
            if (!r.take_key(f.key)) {
                next = Next::key_at_cursor;
                return false;
            }
            if (!r.expect_colon()) {
                ok = false;
                return false;
            }
            if (layout) {
                r.skip_whitespace();
                layout->before_value[I] = r.text_between(before, r.index());
            }
        }
        first = false;
        seen[I] = true;
        ++in_order;
        ok = FieldCodec<Member>::read(r, out.*(f.member));
        return ok;
    };
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (read_in_order.template operator()<I>() && ...);
    }
    (std::make_index_sequence<n>{});
    if (!ok) return false;
    if (layout && in_order == n && next == Next::key) layout->skip_to_closing(r);
    std::string scratch;
    std::size_t likely = in_order;
    while (next != Next::closed) {
        if (next == Next::key) {
            bool has = false;
            if (!r.next_key(first, has)) return false;
            if (!has) break;
        }
        next = Next::key;
        std::string_view key;
        if (!r.read_key(scratch, key)) return false;
        const std::size_t index = field_index<Record>(key, likely);
        likely = index + 1;
        if (index == n) {
            if (!r.expect_colon() || !r.skip_value()) return false;
            continue;
        }
        if (seen[index]) return r.fail_unplaced(duplicate_field(key));
        seen[index] = true;
        if (!r.expect_colon()) return false;
        with_field<Record>(index, [&](const auto& f) {
            using Member = std::decay_t<decltype(out.*(f.member))>;
            ok = FieldCodec<Member>::read(r, out.*(f.member));
        });
        if (!ok) return false;
    }
    if (in_order == n) return true;
    std::size_t index = 0;
    for_each_field<Record>([&](const auto& f) {
        using Member = std::decay_t<decltype(out.*(f.member))>;
        if (ok && !seen[index] && !is_optional_v<Member> && !RecordInfo<Record>::fills_missing)
            ok = r.fail_unplaced(missing_field(f.key));
        ++index;
    });
    return ok;
}

template <class Record> bool read_array(JsonTextReader& r, Record& out) {
    bool first = true;
    bool ok = true;
    bool ended = false;
    std::size_t index = 0;
    for_each_field<Record>([&](const auto& f) {
        if (!ok || ended) return;
        bool has = false;
        if (!r.next_element(first, has)) {
            ok = false;
        } else if (!has) {
            if (RecordInfo<Record>::fills_missing) {
                ended = true;
            } else {
                ok = r.fail_unplaced(
                    invalid_length(index, fill("{} with {} elements", struct_name<Record>(),
                                               field_count<Record>)));
            }
        } else {
            using Member = std::decay_t<decltype(out.*(f.member))>;
            ok = FieldCodec<Member>::read(r, out.*(f.member));
        }
        ++index;
    });
    return ok;
}

// Closes a record after its fields (`read`: whether they were read). A failure inside the value
// keeps its place; one that concerns the record as a whole (missing, duplicate, too short) is
// placed after the closing bracket has been read.
inline bool close_record(JsonTextReader& r, bool read, bool object) {
    const bool closed_early = !read && r.failed() && !r.error_is_unplaced();
    if (!closed_early) {
        if (object)
            r.end_object();
        else
            r.end_array();
    }
    r.place_error();
    return !r.failed();
}

template <class Record>
bool read_record(JsonTextReader& r, Record& out, FieldLayout<Record>* layout) {
    const int c = r.skip_whitespace();
    if (c < 0) return r.fail_peek("EOF while parsing a value");
    if (c != '[' && c != '{') return r.fail_invalid_type(struct_name<Record>());
    r.eat();
    if (c == '{') return read_opened_object(r, out, layout);
    return close_record(r, read_array(r, out), false);
}

// The rest of a record written as an object, after its opening brace.
template <class Record>
bool read_opened_object(JsonTextReader& r, Record& out, FieldLayout<Record>* layout) {
    return close_record(r, read_object(r, out, layout), true);
}

template <class Record> Result<void> read_record_value(const Json& v, Record& out) {
    constexpr std::size_t n = field_count<Record>;
    if (v.is_object()) {
        std::array<bool, n> seen{};
        for (auto member = v.begin(); member != v.end(); ++member) {
            const Json& value = member.value();
            const std::size_t index = field_index<Record>(member.key());
            if (index == n) continue;
            seen[index] = true;
            Result<void> done;
            with_field<Record>(index, [&](const auto& f) {
                using Member = std::decay_t<decltype(out.*(f.member))>;
                done = FieldCodec<Member>::read(value, out.*(f.member));
            });
            if (!done) return done;
        }
        std::size_t index = 0;
        Result<void> done;
        for_each_field<Record>([&](const auto& f) {
            using Member = std::decay_t<decltype(out.*(f.member))>;
            if (done && !seen[index] && !is_optional_v<Member> &&
                !RecordInfo<Record>::fills_missing)
                done = Error{missing_field(f.key)};
            ++index;
        });
        return done;
    }
    if (v.is_array()) {
        std::size_t index = 0;
        Result<void> done;
        for_each_field<Record>([&](const auto& f) {
            if (!done) return;
            if (index < v.size()) {
                using Member = std::decay_t<decltype(out.*(f.member))>;
                done = FieldCodec<Member>::read(v[index], out.*(f.member));
            } else if (!RecordInfo<Record>::fills_missing && index == v.size()) {
                done =
                    Error{invalid_length(index, fill("{} with {} elements", struct_name<Record>(),
                                                     field_count<Record>))};
            }
            ++index;
        });
        if (done && v.size() > n) return Error{invalid_length(v.size(), "fewer elements in array")};
        return done;
    }
    return Error{invalid_type(describe_value(v), struct_name<Record>())};
}

} // namespace detail

// Records nest as fields (FileNode children) and as list elements.
template <class Record>
requires requires { RecordInfo<Record>::fields; }
struct FieldCodec<Record> {
    static Json write(const Record& record) {
        Json object = Json::object();
        detail::for_each_field<Record>([&](const auto& f) {
            using Member = std::decay_t<decltype(record.*(f.member))>;
            if constexpr (is_optional_v<Member>) {
                if (f.omit_when_absent && !(record.*(f.member))) return;
            }
            object[std::string(f.key)] = FieldCodec<Member>::write(record.*(f.member));
        });
        return object;
    }
    // The compact text of write(record), written without building the value.
    static void append_compact(std::string& out, const Record& record) {
        out += '{';
        bool first = true;
        detail::for_each_field<Record>([&](const auto& f) {
            using Member = std::decay_t<decltype(record.*(f.member))>;
            if constexpr (is_optional_v<Member>) {
                if (f.omit_when_absent && !(record.*(f.member))) return;
            }
            if (!first) out += ',';
            first = false;
            // Keys are plain ASCII names: nothing in them needs escaping.
            out += '"';
            out += f.key;
            out += "\":";
            FieldCodec<Member>::append_compact(out, record.*(f.member));
        });
        out += '}';
    }
    static std::size_t size_hint(const Record& record) {
        std::size_t size = 2;
        detail::for_each_field<Record>([&](const auto& f) {
            using Member = std::decay_t<decltype(record.*(f.member))>;
            // The key, its quotes, the colon and the comma, then the value.
            size += f.key.size() + 4 + FieldCodec<Member>::size_hint(record.*(f.member));
        });
        return size;
    }
    static bool read(JsonTextReader& r, Record& out) { return detail::read_record(r, out); }
    static Result<void> read(const Json& v, Record& out) {
        return detail::read_record_value(v, out);
    }
};

// ---- the public entry points, instantiated explicitly per record --------------------------

template <class Record> Json to_json(const Record& record) {
    return FieldCodec<Record>::write(record);
}

template <class Record>
void append_compact_list(std::string& out, const std::vector<Record>& records) {
    const std::size_t start = out.size();
    FieldCodec<std::vector<Record>>::append_compact(out, records);
    // Strings were copied unchecked and the whole text is checked once, which costs far less
    // than a check per string. Records holding broken UTF-8 (never read from our files) are
    // written again through their value, whose writer replaces the broken bytes.
    if (!is_valid_utf8(std::string_view(out).substr(start))) {
        out.resize(start);
        append_compact_text(out, FieldCodec<std::vector<Record>>::write(records));
    }
}

template <class Record> std::size_t compact_list_size_hint(const std::vector<Record>& records) {
    return FieldCodec<std::vector<Record>>::size_hint(records);
}

template <class Record> Result<std::vector<Record>> read_list(std::string_view text) {
    JsonTextReader r(text);
    std::vector<Record> out;
    if (FieldCodec<std::vector<Record>>::read(r, out, true)) r.end_of_text();
    if (r.failed()) return Error{r.error_text()};
    return out;
}

template <class Record> Result<Record> read_one(std::string_view text) {
    JsonTextReader r(text);
    Record out{};
    if (detail::read_record(r, out)) r.end_of_text();
    if (r.failed()) return Error{r.error_text()};
    return out;
}

template <class T> Result<T> read_value(const Json& value) {
    T out{};
    auto done = FieldCodec<T>::read(value, out);
    if (!done) return Error{std::move(done).error()};
    return out;
}

} // namespace ulvo::workspace
