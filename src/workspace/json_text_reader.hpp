// The strict JSON text reader underneath the record readers: its messages and their
// line/byte-column positions are part of the product's answers, so it is ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/byte_scan.hpp"
#include "common/json.hpp"

namespace ulvo::workspace {

// A number as the reader found it: whole numbers stay exact while they fit 64 bits.
struct JsonNumber {
    enum class Kind { unsigned_int, signed_int, floating } kind = Kind::unsigned_int;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
};

// Readers made after allow_wide_scans(false) scan strings without AVX2 even where the processor
// has it, as they do on processors without it: for tests of both ways on one machine.
void allow_wide_scans(bool allowed);

// Cursor over one text. Every read_* and expect_* returns false once an error is recorded;
// the first error wins, later ones are dropped, and the reader is not used after that
// except to close brackets the way a partly read record would.
class JsonTextReader {
  public:
    explicit JsonTextReader(std::string_view text);

    bool failed() const { return m_failed; }
    bool error_is_unplaced() const { return m_failed && !m_placed; }
    // The message with " at line {} column {}" appended.
    std::string error_text() const;

    // Whitespace-skipping peek: the next byte or -1 at the end of the text.
    // The index is kept in a register through the loop: it is the hottest loop of the reader.
    [[gnu::always_inline]] int skip_whitespace() {
        const char* text = m_text.data();
        const std::size_t n = m_text.size();
        std::size_t i = m_index;
        while (i < n) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c > ' ') {
                m_index = i;
                return c;
            }
            if (c == '\n') {
                i = skip_spaces(text, n, i + 1);
                continue;
            }
            if (c != ' ' && c != '\t' && c != '\r') {
                m_index = i;
                return c;
            }
            ++i;
        }
        m_index = n;
        return -1;
    }
    void eat() { ++m_index; }
    std::size_t index() const { return m_index; }
    std::size_t size() const { return m_text.size(); }

    // Error recording. `fail_peek` places the error just after the byte being looked at,
    // `fail_here` at the current position; `fail_unplaced` leaves the place open for
    // `place_error` once the enclosing value has been closed.
    bool fail_peek(std::string_view message);
    bool fail_here(std::string_view message);
    bool fail_unplaced(std::string message);
    void place_error();

    // After "[": is there another element? (`first` tracks the first element.)
    [[gnu::always_inline]] bool next_element(bool& first, bool& has) {
        const int c = skip_whitespace();
        if (c == ',' && !first) {
            eat();
            const int after = skip_whitespace();
            if (after >= 0 && after != ']') {
                has = true;
                return true;
            }
            return fail_after_element_comma(after);
        }
        if (c == ']') {
            has = false;
            return true;
        }
        if (first && c >= 0) {
            first = false;
            has = true;
            return true;
        }
        return fail_before_element(c);
    }
    // After "{": is there another key? The cursor then stands on its opening quote.
    [[gnu::always_inline]] bool next_key(bool& first, bool& has) {
        const int c = skip_whitespace();
        const bool was_first = first;
        if (was_first) {
            first = false;
            if (c == '"') {
                has = true;
                return true;
            }
        } else if (c == ',') {
            eat();
            if (skip_whitespace() == '"') {
                has = true;
                return true;
            }
            return fail_after_key_comma();
        }
        if (c == '}') {
            has = false;
            return true;
        }
        return fail_before_key(c, was_first);
    }
    // Reads the key at the cursor (which stands on the quote) and the colon-less rest.
    bool read_key(std::string& scratch, std::string_view& key);
    // Is the key at the cursor `name` exactly, written without escapes? Then it is consumed as
    // read_key would. `name` holds no quote, backslash or control character.
    [[gnu::always_inline]] bool take_key(std::string_view name) {
        const std::size_t close = m_index + 1 + name.size();
        if (close >= m_text.size() || m_text[close] != '"') return false;
        // Names are a few bytes long: a loop the compiler unrolls beats a call to memcmp.
        for (std::size_t k = 0; k < name.size(); ++k)
            if (m_text[m_index + 1 + k] != name[k]) return false;
        m_index = close + 1;
        return true;
    }
    // Are the next bytes `literal`? Then they are consumed. For bytes of this reader's text that
    // it accepted before in the same place of a value's grammar.
    [[gnu::always_inline]] bool take_literal(std::string_view literal) {
        const char* at = m_text.data() + m_index;
        const char* end = m_text.data() + m_text.size();
        const std::size_t n = literal.size();
        if (static_cast<std::size_t>(end - at) < n) return false;
        const bool same = n <= 32 && end - at >= 32 && end - literal.data() >= 32
                              ? same_first_bytes_of_32(at, literal.data(), n)
                              : std::memcmp(at, literal.data(), n) == 0;
        if (!same) return false;
        m_index += n;
        return true;
    }
    std::string_view text_between(std::size_t from, std::size_t to) const {
        return m_text.substr(from, to - from);
    }
    [[gnu::always_inline]] bool expect_colon() {
        if (skip_whitespace() != ':') return fail_expect_colon();
        eat();
        return true;
    }
    // Closing brackets after the elements or members were read.
    bool end_array();
    [[gnu::always_inline]] bool end_object() {
        if (skip_whitespace() != '}') return fail_end_object();
        eat();
        return true;
    }
    // After the top-level value: only whitespace may follow.
    bool end_of_text();

    // Values, each starting with whitespace skipping. `expected` names what the caller
    // wants, for the invalid-type message.
    [[gnu::always_inline]] bool read_string(std::string& out, std::string_view expected) {
        return m_wide ? read_string_avx2(out, expected) : read_string_narrow(out, expected);
    }
    bool read_bool(bool& out, std::string_view expected);
    bool read_number(JsonNumber& out, std::string_view expected);
    // Null at the cursor? Consumes it.
    [[gnu::always_inline]] bool read_null(bool& was_null) {
        was_null = skip_whitespace() == 'n';
        if (!was_null) return true;
        eat();
        return parse_ident("ull");
    }
    // Skips one well-formed value of any depth without recursion.
    bool skip_value();
    // Reads one value of any kind; arrays and objects may nest `depth_left` - 1 levels deep
    // (the limit keeps hostile input from exhausting the stack).
    bool read_any(Json& out, int depth_left);
    // The kind at the cursor does not fit: consume a scalar (to describe it) and fail.
    bool fail_invalid_type(std::string_view expected);

  private:
    // Pretty text indents every line: the spaces from `i` on, eight bytes at a time (the last
    // few are left to the caller).
    [[gnu::always_inline]] static std::size_t skip_spaces(const char* text, std::size_t n,
                                                          std::size_t i) {
        constexpr std::uint64_t spaces = 0x2020202020202020ULL;
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, text + i, 8);
            // Little-endian: the lowest differing byte is the first one that is not a space.
            const std::uint64_t other = word ^ spaces;
            if (other != 0) return i + static_cast<std::size_t>(__builtin_ctzll(other)) / 8;
            i += 8;
        }
        return i;
    }
    bool fail_after_key_comma();
    bool fail_after_element_comma(int after);
    bool fail_before_element(int c);
    bool fail_end_object();
    bool fail_before_key(int c, bool first);
    bool fail_expect_colon();
    int peek() const {
        return m_index < m_text.size() ? static_cast<unsigned char>(m_text[m_index]) : -1;
    }
    bool parse_ident(std::string_view rest);
    bool parse_integer(bool positive, JsonNumber& out);
    bool finish_float(bool positive, std::size_t start, bool zero_significand, JsonNumber& out);
    bool parse_string_body(std::string& scratch, std::string_view& out) {
        return m_wide ? string_body_avx2(scratch, out) : string_body_narrow(scratch, out);
    }
    template <bool wide> bool string_body(std::string& scratch, std::string_view& out);
    bool string_body_avx2(std::string& scratch, std::string_view& out);
    bool string_body_narrow(std::string& scratch, std::string_view& out);
    template <bool wide> bool read_string_as(std::string& out, std::string_view expected);
    bool read_string_avx2(std::string& out, std::string_view expected);
    bool read_string_narrow(std::string& out, std::string_view expected);
    bool unescape_wide(std::string& scratch, std::size_t start, std::size_t i,
                       std::string_view& out);
    bool parse_escape(std::string& scratch);
    bool parse_unicode_escape(std::string& scratch);
    bool decode_hex4(std::uint32_t& out);
    bool skip_string_body();

    std::string_view m_text;
    std::size_t m_index = 0;
    bool m_wide = false; // string bodies are scanned with AVX2
    bool m_failed = false;
    bool m_placed = false;
    std::string m_message;
    std::size_t m_error_index = 0;
    std::string m_scratch; // unescaped string values, reused from one value to the next
};

} // namespace ulvo::workspace
