// The strict JSON text reader: syntax, numbers, strings, skipping, and error placement.
#include "workspace/json_text_reader.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>

#include "common/byte_scan.hpp"
#include "common/json.hpp"
#include "common/text_format.hpp"

namespace ulvo::workspace {
namespace {

// Walks a cursor forward through a JSON text, checks the grammar and turns values into strings,
// booleans, numbers or a Json tree, or passes over them without keeping them. Callers work in
// step: next_element or next_key says whether something follows and leaves the cursor on it, a
// read consumes it, and end_array or end_object takes the closing bracket. String bodies run
// through one template compiled in two forms, chosen for each reader by m_wide. Failure travels as
// a false return, so a caller stops at the first one; the reader keeps that first message with a
// byte offset, which error_text turns into line and column.
constexpr std::string_view k_eof_value = "EOF while parsing a value";
constexpr std::string_view k_eof_string = "EOF while parsing a string";
constexpr std::string_view k_invalid_number = "invalid number";
constexpr std::string_view k_invalid_escape = "invalid escape";
constexpr std::string_view k_control_character =
    "control character (\\u0000-\\u001F) found while parsing a string";
// Used for a trailing surrogate that comes first as well as for a leading one whose partner is out
// of range.
constexpr std::string_view k_lone_surrogate = "lone leading surrogate in hex escape";
constexpr std::string_view k_end_of_hex_escape = "unexpected end of hex escape";

// What each one-letter escape stands for, by the letter after the backslash; 0 for the rest
// (\u and invalid escapes, which parse_escape handles).
constexpr auto k_unescaped = [] {
    // Value-initialised, so bytes not set below stay 0. There is an entry for each byte value, and
    // lookups cast to unsigned char because a plain char may be negative.
    std::array<char, 256> table{};
    table['"'] = '"';
    table['\\'] = '\\';
    table['/'] = '/';
    table['b'] = '\b';
    table['f'] = '\f';
    table['n'] = '\n';
    table['r'] = '\r';
    table['t'] = '\t';
    return table;
}();

// Takes an int so that the -1 peek gives at the end of the text is simply not a digit, which lets
// the digit loops stop there without a bounds check of their own.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The digit's value from 0 to 15, or -1 for any other byte; decode_hex4 relies on the negative
// answer to refuse it.
int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes one code point in one to four bytes: 0xE9 takes the second branch and gives C3 A9.
// Surrogates are not checked here; parse_unicode_escape pairs or refuses them before calling.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// `out` holds `text` afterwards. The members of a record being read are empty: constructing
// one anew costs less than assign(), whose general replace first weighs overlaps and the old
// capacity. Inline in the string reader: a call here costs as much again.
[[gnu::always_inline]] inline void fill_string(std::string& out, std::string_view text) {
    // A string that already holds text goes through assign, which can reuse its capacity; only an
    // empty one is rebuilt in place below.
    if (!out.empty()) {
        out.assign(text);
        return;
    }
    // Between this line and the construction there is no live string at `out`, so nothing that can
    // throw may be put in between. `text` must not point into `out`.
    std::destroy_at(&out);
    try {
        std::construct_at(&out, text);
    } catch (...) {
        std::construct_at(&out); // left a valid empty string when allocation fails
        throw;
    }
}

// Atomic because readers may be constructed on one thread while another changes the flag.
std::atomic<bool> g_wide_scans_allowed{true};

} // namespace

void allow_wide_scans(bool allowed) { g_wide_scans_allowed = allowed; }

JsonTextReader::JsonTextReader(std::string_view text) : m_text(text) {
#if ULVO_BYTE_SCAN_AVX2
    // Decided once per reader, so a later change of the flag does not affect this one. Relaxed
    // order is enough because the flag guards no other data. The AVX2 functions may run only when
    // has_avx2() is true, and this is the only place that sets m_wide.
    m_wide = has_avx2() && g_wide_scans_allowed.load(std::memory_order_relaxed);
#endif
}

std::string JsonTextReader::error_text() const {
    const std::string_view before = m_text.substr(0, m_error_index);
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t k = before.find('\n'); k != std::string_view::npos;
         k = before.find('\n', k + 1)) {
        ++line;
        line_start = k + 1;
    }
    return fill("{} at line {} column {}", m_message, line, m_error_index - line_start);
}

// For a byte that was looked at but not eaten: one past it makes the column count from 1 at that
// byte. In `[1 2]` the 2 is at index 3, so the error lands at column 4. At the end of the text the
// offset is capped at the text's size. The message is copied, so a temporary may be passed.
bool JsonTextReader::fail_peek(std::string_view message) {
    if (!m_failed) {
        m_failed = m_placed = true;
        m_message = message;
        m_error_index = std::min(m_text.size(), m_index + 1);
    }
    return false;
}

// For a byte already eaten: the cursor stands just past it, so the plain index gives the same
// column fail_peek would have given before eating it.
bool JsonTextReader::fail_here(std::string_view message) {
    if (!m_failed) {
        m_failed = m_placed = true;
        m_message = message;
        m_error_index = m_index;
    }
    return false;
}

// Sets m_failed at once, so errors met while closing the enclosing value are dropped and this
// message survives until place_error gives it an offset.
bool JsonTextReader::fail_unplaced(std::string message) {
    if (!m_failed) {
        m_failed = true;
        m_placed = false;
        m_message = std::move(message);
    }
    return false;
}

// Uses the cursor as it stands now, so call it after the enclosing value has been closed. An error
// that already has a place keeps it, and without an error nothing happens.
void JsonTextReader::place_error() {
    if (m_failed && !m_placed) {
        m_placed = true;
        m_error_index = m_index;
    }
}

// Neither an element nor the end of the list where one was due.
bool JsonTextReader::fail_before_element(int c) {
    if (c < 0) return fail_peek("EOF while parsing a list");
    return fail_peek("expected `,` or `]`");
}

// After a comma between elements, where `after` stands instead of an element.
bool JsonTextReader::fail_after_element_comma(int after) {
    if (after == ']') return fail_peek("trailing comma");
    return fail_peek(k_eof_value);
}

// Neither a key nor the end of the object where one was due (`first`: no member yet).
bool JsonTextReader::fail_before_key(int c, bool first) {
    if (c < 0) return fail_peek("EOF while parsing an object");
    return fail_peek(first ? "key must be a string" : "expected `,` or `}`");
}

// After a comma between members, where no quote follows.
bool JsonTextReader::fail_after_key_comma() {
    const int after = skip_whitespace();
    if (after == '}') return fail_peek("trailing comma");
    if (after < 0) return fail_peek(k_eof_value);
    return fail_peek("key must be a string");
}

// `key` views either the text itself or `scratch`, depending on whether the key had escapes, so it
// holds only until `scratch` is next changed.
bool JsonTextReader::read_key(std::string& scratch, std::string_view& key) {
    eat(); // the opening quote, already seen by next_key
    return parse_string_body(scratch, key);
}

// Uses peek without skipping because expect_colon has just moved past the whitespace.
bool JsonTextReader::fail_expect_colon() {
    if (peek() < 0) return fail_peek("EOF while parsing an object");
    return fail_peek("expected `:`");
}

// After next_element has answered that no element is left, the cursor is on the bracket and this
// succeeds. The other branches serve a caller that stops earlier: with `[1,2]` and only the 1
// read, the comma is eaten and the error is "trailing characters" at the 2.
bool JsonTextReader::end_array() {
    const int c = skip_whitespace();
    if (c == ']') {
        eat();
        return true;
    }
    if (c == ',') {
        eat();
        return fail_peek(skip_whitespace() == ']' ? "trailing comma" : "trailing characters");
    }
    if (c < 0) return fail_peek("EOF while parsing a list");
    return fail_peek("trailing characters");
}

// Unlike end_array, leaves a comma uneaten, so the error is placed on the comma itself.
bool JsonTextReader::fail_end_object() {
    const int c = peek();
    if (c == ',') return fail_peek("trailing comma");
    if (c < 0) return fail_peek("EOF while parsing an object");
    return fail_peek("trailing characters");
}

bool JsonTextReader::end_of_text() {
    if (skip_whitespace() >= 0) return fail_peek("trailing characters");
    return true;
}

// Compiled twice like the string body, which it takes inline: a record's strings are read one
// call deep.
template <bool wide>
[[gnu::always_inline]] inline bool JsonTextReader::read_string_as(std::string& out,
                                                                  std::string_view expected) {
    // The three failures are kept apart: end of text, a value of another kind, which
    // fail_invalid_type describes, and a broken string body, which string_body reports.
    const int c = skip_whitespace();
    if (c < 0) return fail_peek(k_eof_value);
    if (c != '"') return fail_invalid_type(expected);
    eat();
    // Escaped text is put together in the reused scratch buffer, so `out` is allocated once,
    // at its final size. (Assigning a string built aside costs more: moving it in reads back
    // its size and capacity just after they were stored, which stalls.)
    std::string_view view;
    // The view may point into m_scratch, which the next string overwrites, so it is copied into
    // `out` before returning.
    if (!string_body<wide>(m_scratch, view)) return false;
    fill_string(out, view);
    return true;
}

bool JsonTextReader::read_bool(bool& out, std::string_view expected) {
    const int c = skip_whitespace();
    if (c < 0) return fail_peek(k_eof_value);
    if (c == 't') {
        eat();
        // `out` is set before the rest of the word is checked, so its value counts only when the
        // result is true.
        out = true;
        return parse_ident("rue");
    }
    if (c == 'f') {
        eat();
        out = false;
        return parse_ident("alse");
    }
    return fail_invalid_type(expected);
}

// The minus is eaten here because parse_integer expects to start on the first digit and is told of
// the sign by its flag.
bool JsonTextReader::read_number(JsonNumber& out, std::string_view expected) {
    const int c = skip_whitespace();
    if (c < 0) return fail_peek(k_eof_value);
    if (c == '-') {
        eat();
        return parse_integer(false, out);
    }
    if (is_digit(c)) return parse_integer(true, out);
    return fail_invalid_type(expected);
}

// Expects whitespace to be skipped already, since it only peeks. A scalar is consumed first and a
// malformed one reports its own error instead. Brackets are left uneaten, so the position differs:
// `12` at the start of the text gives column 2, past the number, while `[` there gives column 0.
bool JsonTextReader::fail_invalid_type(std::string_view expected) {
    std::string found;
    switch (peek()) {
    case 'n':
        eat();
        if (!parse_ident("ull")) return false;
        found = "null";
        break;
    case 't':
        eat();
        if (!parse_ident("rue")) return false;
        found = describe_bool(true);
        break;
    case 'f':
        eat();
        if (!parse_ident("alse")) return false;
        found = describe_bool(false);
        break;
    case '"': {
        eat();
        std::string scratch;
        std::string_view text;
        if (!parse_string_body(scratch, text)) return false;
        found = describe_string(text);
        break;
    }
    case '[':
        found = "sequence";
        break;
    case '{':
        found = "map";
        break;
    default: {
        const int c = peek();
        if (c != '-' && !is_digit(c)) return fail_peek("expected value");
        if (c == '-') eat();
        JsonNumber number;
        if (!parse_integer(c != '-', number)) return false;
        switch (number.kind) {
        case JsonNumber::Kind::unsigned_int:
            found = describe_unsigned(number.u);
            break;
        case JsonNumber::Kind::signed_int:
            found = describe_integer(number.i);
            break;
        case JsonNumber::Kind::floating:
            found = describe_float(number.f);
            break;
        }
    }
    }
    return fail_here(invalid_type(found, expected));
}

// `rest` is the word without its first letter, which the caller has eaten. The byte is consumed
// before it is compared, so `trux` fails at column 4, on the x. What follows the word is not
// looked at: `truex` passes here and the x is left for the next step to meet.
bool JsonTextReader::parse_ident(std::string_view rest) {
    for (const char expected : rest) {
        if (m_index >= m_text.size()) return fail_here(k_eof_value);
        const char got = m_text[m_index++];
        if (got != expected) return fail_here("expected ident");
    }
    return true;
}

// Whole numbers stay exact while they fit in 64 bits; anything else becomes a double,
// converted from the literal text itself so that it is correctly rounded.
bool JsonTextReader::parse_integer(bool positive, JsonNumber& out) {
    // A minus has already been eaten, so the literal starts one byte earlier; finish_float
    // converts from this point and needs the sign included.
    const std::size_t start = positive ? m_index : m_index - 1;
    if (m_index >= m_text.size()) return fail_here(k_eof_value);
    const int first = static_cast<unsigned char>(m_text[m_index++]);
    std::uint64_t significand = 0;
    bool fits = true;
    if (first == '0') {
        // A leading zero must stand alone: `01` is refused here, while `0`, `0.5` and `0e1` go on.
        if (is_digit(peek())) return fail_peek(k_invalid_number);
    } else if (first >= '1' && first <= '9') {
        significand = static_cast<std::uint64_t>(first - '0');
        while (is_digit(peek())) {
            const auto digit = static_cast<std::uint64_t>(peek() - '0');
            // Tests before multiplying, so the product cannot wrap. The maximum is
            // 18446744073709551615: after 1844674407370955161 a final 5 still fits, a 6 does not.
            // Once too long, the digits are only consumed and the literal is converted later as a
            // double.
            if (fits && significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                fits = false;
            if (fits) significand = significand * 10 + digit;
            eat();
        }
    } else {
        return fail_here(k_invalid_number);
    }
    // Remembers whether every digit seen so far is 0; the fraction loop clears it at the first
    // other digit. It decides between zero and an out-of-range error when an exponent is extreme.
    bool zero = significand == 0 && fits;
    const int next = peek();
    if (next != '.' && next != 'e' && next != 'E' && fits) {
        if (positive) {
            out.kind = JsonNumber::Kind::unsigned_int;
            out.u = significand;
        } else if (significand == 0 || significand > (std::uint64_t{1} << 63)) {
            out.kind = JsonNumber::Kind::floating;
            out.f = -static_cast<double>(significand);
        } else {
            out.kind = JsonNumber::Kind::signed_int;
            // Negated while unsigned, where wrapping is defined: 2^63 stays 2^63 and converts to
            // the smallest std::int64_t, which negating a signed value could not reach.
            out.i = static_cast<std::int64_t>(0 - significand);
        }
        return true;
    }
    if (peek() == '.') {
        eat();
        std::size_t digits = 0;
        while (is_digit(peek())) {
            if (peek() != '0') zero = false;
            eat();
            ++digits;
        }
        // At least one digit must follow the point: `1.` at the end of the text reports the end,
        // `1.x` an invalid number.
        if (digits == 0) return fail_peek(peek() < 0 ? k_eof_value : k_invalid_number);
    }
    if (peek() == 'e' || peek() == 'E') {
        eat();
        bool positive_exponent = true;
        if (peek() == '+' || peek() == '-') {
            positive_exponent = peek() == '+';
            eat();
        }
        if (m_index >= m_text.size()) return fail_here(k_eof_value);
        const int lead = static_cast<unsigned char>(m_text[m_index++]);
        if (!is_digit(lead)) return fail_here(k_invalid_number);
        // The exponent is accumulated only to notice when it leaves 32 bits; the value itself is
        // converted from the literal text in finish_float.
        std::int32_t exponent = lead - '0';
        while (is_digit(peek())) {
            const int digit = peek() - '0';
            eat();
            // With the limit 2147483647, the last 8 of `1e2147483648` arrives when exponent is
            // 214748364, above (2147483647 - 8) / 10 = 214748363, so it is caught before the
            // multiplication overflows.
            if (exponent > (std::numeric_limits<std::int32_t>::max() - digit) / 10) {
                // The exponent no longer fits: a huge value is out of range, a tiny one is zero.
                if (!zero && positive_exponent) return fail_here("number out of range");
                // The remaining exponent digits still belong to the number and must be eaten, or
                // the caller would meet them as stray characters.
                while (is_digit(peek()))
                    eat();
                out.kind = JsonNumber::Kind::floating;
                out.f = positive ? 0.0 : -0.0;
                return true;
            }
            exponent = exponent * 10 + digit;
        }
    }
    return finish_float(positive, start, zero, out);
}

// `start` is the offset of the literal's first byte, minus included, and the cursor must stand
// just past its last. from_chars does the conversion; the rest runs only when it reports failure,
// to choose between a signed zero and an error.
bool JsonTextReader::finish_float(bool positive, std::size_t start, bool zero_significand,
                                  JsonNumber& out) {
    const char* first = m_text.data() + start;
    const char* last = m_text.data() + m_index;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value);
    out.kind = JsonNumber::Kind::floating;
    if (ec == std::errc{} && end == last) {
        out.f = value;
        return true;
    }
    if (zero_significand) {
        out.f = positive ? 0.0 : -0.0;
        return true;
    }
    // Out of range: tell overflow from underflow by the decimal magnitude of the literal.
    const std::string_view literal(first, static_cast<std::size_t>(last - first));
    const std::size_t e = literal.find_first_of("eE");
    const std::string_view mantissa = literal.substr(0, e);
    // An estimate of the power of ten: digits before the point without leading zeros, or minus the
    // zeros right after the point, plus the exponent. `1e309` gives 1 + 309 = 310, so overflow;
    // `0.001e-400` gives -2 - 400 = -402, so zero. The sign is enough, because only values far
    // from 1 reach this point.
    long long magnitude = 0;
    const std::size_t dot = mantissa.find('.');
    const std::string_view whole =
        mantissa.substr(positive ? 0 : 1, dot == std::string_view::npos ? std::string_view::npos
                                                                        : dot - (positive ? 0 : 1));
    const std::size_t nonzero = whole.find_first_not_of('0');
    if (nonzero != std::string_view::npos) {
        magnitude = static_cast<long long>(whole.size() - nonzero);
    } else if (dot != std::string_view::npos) {
        const std::string_view fraction = mantissa.substr(dot + 1);
        // Some fraction digit is not 0 here, since an all-zero significand has already returned,
        // so the search finds a position.
        magnitude = -static_cast<long long>(fraction.find_first_not_of('0'));
    }
    if (e != std::string_view::npos) {
        long long exponent = 0;
        // Steps over a plus sign because from_chars for integers accepts a minus but not a plus.
        std::from_chars(literal.data() + e + 1 + (literal[e + 1] == '+'),
                        literal.data() + literal.size(), exponent);
        magnitude += exponent;
    }
    if (magnitude > 0) return fail_here("number out of range");
    out.f = positive ? 0.0 : -0.0;
    return true;
}

// The string body after its opening quote, scanned by the AVX2 search where `wide`: the two
// instances differ only in that, and the wide one is compiled for AVX2 so the search inlines.
template <bool wide>
[[gnu::always_inline]] inline bool JsonTextReader::string_body(std::string& scratch,
                                                               std::string_view& out) {
    // The index lives in a register until the body ends or an escape is decoded.
    const std::string_view text = m_text;
    // `start` marks the first byte not yet copied and `i` the scan position; everything between
    // them is plain text.
    std::size_t start = m_index;
    std::size_t i = start;
    bool copied = false;
    for (;;) {
#if ULVO_BYTE_SCAN_AVX2
        if constexpr (wide)
            i = find_json_escape_avx2(text, i);
        else
#endif
            i = find_json_escape(text, i);
        if (i >= text.size()) {
            m_index = i;
            return fail_here(k_eof_string);
        }
        const char c = text[i];
        // Moved past the stopping byte before it is examined: this is where the cursor belongs
        // after a closing quote, where parse_escape expects it after a backslash, and where
        // fail_here points at a control character.
        m_index = i + 1;
        if (c == '"') {
            if (!copied) {
                // Without escapes nothing is copied: the result is a view of the reader's text.
                out = text.substr(start, i - start);
            } else {
                scratch.append(text.substr(start, i - start));
                out = scratch;
            }
            return true;
        }
        if (c != '\\') return fail_here(k_control_character);
#if ULVO_BYTE_SCAN_AVX2
        // The wide form hands over the whole rest of the body at its first backslash, so the
        // copying below is used only by the narrow one.
        if constexpr (wide) return unescape_wide(scratch, start, i, out);
#endif
        if (!copied) {
            // Cleared only at the first escape, so text left from an earlier string is dropped
            // without costing strings that have no escapes. For `a\nb` the pieces appended are a,
            // the newline, and b at the closing quote.
            scratch.clear();
            copied = true;
        }
        scratch.append(text.substr(start, i - start));
        // The one-letter escapes are looked up: a switch on varying letters mispredicts.
        if (i + 1 < text.size()) {
            const char unescaped = k_unescaped[static_cast<unsigned char>(text[i + 1])];
            if (unescaped != 0) {
                scratch += unescaped;
                i = start = i + 2;
                continue;
            }
        }
        if (!parse_escape(scratch)) return false;
        i = start = m_index;
    }
}

#if ULVO_BYTE_SCAN_AVX2
// The rest of a string body from its first backslash at `i` (plain text from `start`): copied
// into `scratch`, used as a plain buffer, thirty-two bytes at a time whatever they hold, with
// each escape decoded in place; a piece-by-piece append costs a call per piece.
__attribute__((target("avx2"))) bool JsonTextReader::unescape_wide(std::string& scratch,
                                                                   std::size_t start, std::size_t i,
                                                                   std::string_view& out) {
    const std::string_view text = m_text;
    const std::size_t n = text.size();
    // `length` counts the decoded bytes. scratch.size() is only the room available and may be
    // larger, with old bytes beyond `length`.
    std::size_t length = i - start;
    // The buffer with room for `more` bytes after the text decoded so far.
    const auto room = [&](std::size_t more) {
        // Doubling keeps the number of reallocations low for long strings. A resize may move the
        // buffer, so the pointer is asked for again before each write.
        if (scratch.size() < length + more)
            scratch.resize(std::max(length + more, 2 * scratch.size()));
        return scratch.data();
    };
    std::memcpy(room(64), text.data() + start, length);
    for (;;) {
        // text[i] is a backslash.
        const char unescaped =
            i + 1 < n ? k_unescaped[static_cast<unsigned char>(text[i + 1])] : '\0';
        if (unescaped != 0) {
            char* buffer = room(1);
            buffer[length++] = unescaped;
            i += 2;
        } else {
            m_index = i + 1;
            // Decoded into a separate string because parse_escape appends at the end of its
            // argument, and the end of `scratch` here is the end of the buffer, not of the decoded
            // text.
            std::string decoded;
            if (!parse_escape(decoded)) return false;
            char* buffer = room(decoded.size());
            decoded.copy(buffer + length, decoded.size());
            length += decoded.size();
            i = m_index;
        }
        for (;;) {
            // Loading 32 bytes from here would run past the text, so the tail goes byte by byte.
            // Both ways leave `i` on the stopping byte or at the end of the text.
            if (i + 32 > n) {
                // The last bytes of the text, one at a time.
                while (i < n) {
                    const auto c = static_cast<unsigned char>(text[i]);
                    if (c == '"' || c == '\\' || c < 0x20) break;
                    char* buffer = room(1);
                    buffer[length++] = text[i++];
                }
                break;
            }
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + i));
            // Stores all 32 bytes before knowing how many are plain, which is why room for 32 is
            // required. Bytes past the stopping one are not counted in `length` and get
            // overwritten or ignored.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(room(32) + length), v);
            const unsigned mask = json_escape_mask_avx2(v);
            if (mask != 0) {
                // The lowest set bit is the number of plain bytes before the stop: a quote as the
                // sixth byte gives 5, so both positions advance by 5 and `i` lands on the quote.
                const auto plain = static_cast<std::size_t>(__builtin_ctz(mask));
                i += plain;
                length += plain;
                break;
            }
            i += 32;
            length += 32;
        }
        if (i >= n) {
            m_index = i;
            return fail_here(k_eof_string);
        }
        const char c = text[i];
        m_index = i + 1;
        if (c == '"') {
            // Built with `length`, since the buffer is usually longer; the view holds until
            // `scratch` is next changed.
            out = std::string_view(scratch.data(), length);
            return true;
        }
        if (c != '\\') return fail_here(k_control_character);
    }
}
#endif

#if ULVO_BYTE_SCAN_AVX2
// The target attribute lets the compiler emit AVX2 code in this function alone, so the rest of the
// program still runs on processors without it. Call it only through the m_wide choice.
__attribute__((target("avx2")))
#endif
bool JsonTextReader::string_body_avx2(std::string& scratch, std::string_view& out) {
    return string_body<true>(scratch, out);
}

#if ULVO_BYTE_SCAN_AVX2
__attribute__((target("avx2")))
#endif
bool JsonTextReader::read_string_avx2(std::string& out, std::string_view expected) {
    return read_string_as<true>(out, expected);
}

bool JsonTextReader::string_body_narrow(std::string& scratch, std::string_view& out) {
    return string_body<false>(scratch, out);
}

bool JsonTextReader::read_string_narrow(std::string& out, std::string_view expected) {
    return read_string_as<false>(out, expected);
}

// The cursor stands just past the backslash. The letter is eaten before it is judged, so an
// invalid escape is reported at that letter.
bool JsonTextReader::parse_escape(std::string& scratch) {
    if (m_index >= m_text.size()) return fail_here(k_eof_string);
    const char c = m_text[m_index++];
    if (const char unescaped = k_unescaped[static_cast<unsigned char>(c)]; unescaped != 0) {
        scratch += unescaped;
        return true;
    }
    if (c == 'u') return parse_unicode_escape(scratch);
    return fail_here(k_invalid_escape);
}

// Reads exactly four digits, four bits each: 00e9 gives 0xE9. With fewer than four bytes left the
// cursor moves to the end, so the error is placed there; otherwise it is placed on the first byte
// that is not a hex digit.
bool JsonTextReader::decode_hex4(std::uint32_t& out) {
    if (m_text.size() < m_index + 4) {
        m_index = m_text.size();
        return fail_here(k_eof_string);
    }
    out = 0;
    for (int k = 0; k < 4; ++k) {
        const int v = hex_value(static_cast<unsigned char>(m_text[m_index++]));
        if (v < 0) return fail_here(k_invalid_escape);
        out = (out << 4) | static_cast<std::uint32_t>(v);
    }
    return true;
}

bool JsonTextReader::parse_unicode_escape(std::string& scratch) {
    std::uint32_t first;
    if (!decode_hex4(first)) return false;
    // A trailing surrogate cannot start a pair, so it is refused before the range test below,
    // which would let it through as an ordinary code point.
    if (first >= 0xDC00 && first <= 0xDFFF) return fail_here(k_lone_surrogate);
    if (first < 0xD800 || first > 0xDBFF) {
        append_utf8(scratch, first);
        return true;
    }
    // A leading surrogate must be followed by an escaped trailing one.
    for (const char expected : {'\\', 'u'}) {
        if (m_index >= m_text.size()) return fail_here(k_eof_string);
        if (m_text[m_index++] != expected) return fail_here(k_end_of_hex_escape);
    }
    std::uint32_t second;
    if (!decode_hex4(second)) return false;
    if (second < 0xDC00 || second > 0xDFFF) return fail_here(k_lone_surrogate);
    append_utf8(scratch, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
    return true;
}

bool JsonTextReader::skip_string_body() {
    for (;;) {
        m_index = find_json_escape(m_text, m_index);
        if (m_index >= m_text.size()) return fail_here(k_eof_string);
        const char c = m_text[m_index];
        if (c == '"') {
            ++m_index;
            return true;
        }
        if (c != '\\') return fail_here(k_control_character);
        ++m_index;
        if (m_index >= m_text.size()) return fail_here(k_eof_string);
        const char e = m_text[m_index++];
        if (e == 'u') {
            std::uint32_t ignored;
            if (!decode_hex4(ignored)) return false;
        } else if (k_unescaped[static_cast<unsigned char>(e)] == 0) {
            return fail_here(k_invalid_escape);
        }
    }
}

// Recurses once per nesting level. On failure `out` may hold the part read so far, so use it only
// when the result is true.
bool JsonTextReader::read_any(Json& out, int depth_left) {
    const int c = skip_whitespace();
    if (c < 0) return fail_peek(k_eof_value);
    switch (c) {
    case 'n':
        eat();
        out = nullptr;
        return parse_ident("ull");
    case 't':
    case 'f': {
        bool value = false;
        // The t or f has not been eaten, so read_bool sees the same byte again and cannot reach
        // its invalid-type branch, which is why the empty `expected` does not matter.
        if (!read_bool(value, "")) return false;
        out = value;
        return true;
    }
    case '"': {
        eat();
        std::string scratch;
        std::string_view text;
        if (!parse_string_body(scratch, text)) return false;
        out = std::string(text);
        return true;
    }
    case '[':
    case '{': {
        // Counted down before the bracket is eaten. With depth_left 2 the outer array leaves 1 and
        // is read; an array inside it reaches 0 and fails at its own bracket. The count is passed
        // by value, so siblings do not use up each other's depth.
        if (--depth_left <= 0) return fail_peek("recursion limit exceeded");
        eat();
        bool first = true;
        if (c == '[') {
            out = Json::array();
            for (;;) {
                bool has = false;
                if (!next_element(first, has)) return false;
                if (!has) break;
                Json element;
                if (!read_any(element, depth_left)) return false;
                out.push_back(std::move(element));
            }
            // next_element left the cursor on the closing bracket; this consumes it.
            return end_array();
        }
        out = Json::object();
        std::string scratch;
        for (;;) {
            bool has = false;
            if (!next_key(first, has)) return false;
            if (!has) break;
            std::string_view key;
            if (!read_key(scratch, key)) return false;
            const std::string name(key);
            if (!expect_colon()) return false;
            Json member;
            if (!read_any(member, depth_left)) return false;
            // A repeated key keeps its first place and takes the last value.
            out[name] = std::move(member);
        }
        return end_object();
    }
    default: {
        JsonNumber number;
        if (c != '-' && !is_digit(c)) return fail_peek("expected value");
        if (c == '-') eat();
        if (!parse_integer(c != '-', number)) return false;
        switch (number.kind) {
        case JsonNumber::Kind::unsigned_int:
            out = number.u;
            break;
        case JsonNumber::Kind::signed_int:
            out = number.i;
            break;
        case JsonNumber::Kind::floating:
            out = number.f;
            break;
        }
        return true;
    }
    }
}

// Skipped values are checked for well-formedness only: numbers are not converted, so range
// limits do not apply, and nesting depth is bounded by memory, not by the stack.
bool JsonTextReader::skip_value() {
    // One byte per open bracket serves as the stack in place of recursion.
    std::string open; // enclosing brackets below the current one
    // The bracket that directly holds the value about to be read, or 0 for the outermost value. In
    // `[[1],2]` the outer bracket moves to `open` when the inner one is met, and comes back as
    // `frame` when the inner one closes.
    char enclosing = 0;
    for (;;) {
        const int c = skip_whitespace();
        if (c < 0) return fail_peek(k_eof_value);
        // Stays 0 after a scalar; after an opening bracket it holds that bracket, so the code
        // below knows a container has just begun.
        char frame = 0;
        switch (c) {
        case 'n':
            eat();
            if (!parse_ident("ull")) return false;
            break;
        case 't':
            eat();
            if (!parse_ident("rue")) return false;
            break;
        case 'f':
            eat();
            if (!parse_ident("alse")) return false;
            break;
        case '"':
            eat();
            if (!skip_string_body()) return false;
            break;
        case '[':
        case '{':
            // Only the bracket around the new one is pushed; the new one itself stays out of
            // `open` until something opens inside it.
            if (enclosing) open += enclosing;
            enclosing = 0;
            eat();
            frame = static_cast<char>(c);
            break;
        default: {
            if (c != '-' && !is_digit(c)) return fail_peek("expected value");
            if (c == '-') eat();
            const int lead = peek();
            // Eaten before it is judged so that fail_here points at the offending byte; at the end
            // of the text there is nothing to eat.
            if (lead >= 0) eat();
            if (lead == '0') {
                if (is_digit(peek())) return fail_peek(k_invalid_number);
            } else if (lead >= '1' && lead <= '9') {
                while (is_digit(peek()))
                    eat();
            } else {
                return fail_here(k_invalid_number);
            }
            if (peek() == '.') {
                eat();
                if (!is_digit(peek())) return fail_peek(k_invalid_number);
                while (is_digit(peek()))
                    eat();
            }
            if (peek() == 'e' || peek() == 'E') {
                eat();
                if (peek() == '+' || peek() == '-') eat();
                const int d = peek();
                // Same order as for the first digit: eat, then judge, so the error falls on the
                // byte that should have been a digit.
                if (d >= 0) eat();
                if (!is_digit(d)) return fail_here(k_invalid_number);
                while (is_digit(peek()))
                    eat();
            }
        }
        }

        bool accept_comma;
        if (frame) {
            // Right after an opening bracket a comma is not allowed, but the matching closing
            // bracket is, which covers empty arrays and objects.
            accept_comma = false;
        } else if (enclosing) {
            accept_comma = true;
            frame = enclosing;
        } else if (!open.empty()) {
            accept_comma = true;
            frame = open.back();
            open.pop_back();
        } else {
            // A scalar with no bracket around it was the whole value.
            return true;
        }

        // Closes as many brackets as follow one another and stops when another element or member
        // is due. After an accepted comma a value or key must come, so `[1,]` fails in the next
        // round with "expected value".
        for (;;) {
            const int next = skip_whitespace();
            if (next == ',' && accept_comma) {
                eat();
                break;
            }
            // The closing bracket must match the innermost open one: `[1}` is not a close and ends
            // in "expected `,` or `]`".
            const bool closes = (next == ']' && frame == '[') || (next == '}' && frame == '{');
            if (!closes) {
                if (next < 0)
                    return fail_peek(frame == '[' ? "EOF while parsing a list"
                                                  : "EOF while parsing an object");
                if (accept_comma)
                    return fail_peek(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
                break;
            }
            eat();
            // With nothing left on the stack, the bracket just eaten closed the value being
            // skipped. Otherwise its parent becomes the current frame, where a comma may follow.
            if (open.empty()) return true;
            frame = open.back();
            open.pop_back();
            accept_comma = true;
        }

        // In an object the key and colon are consumed here, so the outer loop finds the cursor
        // before a value, just as it does in an array.
        if (frame == '{') {
            const int quote = skip_whitespace();
            if (quote < 0) return fail_peek(k_eof_value);
            if (quote != '"') return fail_peek("key must be a string");
            eat();
            if (!skip_string_body()) return false;
            if (!expect_colon()) return false;
        }
        enclosing = frame;
    }
}

} // namespace ulvo::workspace
