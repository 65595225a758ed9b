// The strict JSON text reader underneath the record readers: its messages and their
// line/byte-column positions are part of the product's answers, so it is ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace ulvo::workspace {

// A number as the reader found it: whole numbers stay exact while they fit 64 bits.
struct JsonNumber {
    enum class Kind { unsigned_int, signed_int, floating } kind = Kind::unsigned_int;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
};

// Cursor over one text. Every read_* and expect_* returns false once an error is recorded;
// the first error wins, later ones are dropped, and the reader is not used after that
// except to close brackets the way a partly read record would.
class JsonTextReader {
  public:
    explicit JsonTextReader(std::string_view text) : m_text(text) {}

    bool failed() const { return m_failed; }
    bool error_is_unplaced() const { return m_failed && !m_placed; }
    // The message with " at line {} column {}" appended.
    std::string error_text() const;

    // Whitespace-skipping peek: the next byte or -1 at the end of the text.
    int skip_whitespace();
    void eat() { ++m_index; }
    std::size_t index() const { return m_index; }

    // Error recording. `fail_peek` places the error just after the byte being looked at,
    // `fail_here` at the current position; `fail_unplaced` leaves the place open for
    // `place_error` once the enclosing value has been closed.
    bool fail_peek(std::string_view message);
    bool fail_here(std::string_view message);
    bool fail_unplaced(std::string message);
    void place_error();

    // After "[": is there another element? (`first` tracks the first element.)
    bool next_element(bool& first, bool& has);
    // After "{": is there another key? The cursor then stands on its opening quote.
    bool next_key(bool& first, bool& has);
    // Reads the key at the cursor (which stands on the quote) and the colon-less rest.
    bool read_key(std::string& scratch, std::string_view& key);
    bool expect_colon();
    // Closing brackets after the elements or members were read.
    bool end_array();
    bool end_object();
    // After the top-level value: only whitespace may follow.
    bool end_of_text();

    // Values, each starting with whitespace skipping. `expected` names what the caller
    // wants, for the invalid-type message.
    bool read_string(std::string& out, std::string_view expected);
    bool read_bool(bool& out, std::string_view expected);
    bool read_number(JsonNumber& out, std::string_view expected);
    // Null at the cursor? Consumes it.
    bool read_null(bool& was_null);
    // Skips one well-formed value of any depth without recursion.
    bool skip_value();
    // Reads one value of any kind; arrays and objects may nest `depth_left` - 1 levels deep
    // (the limit keeps hostile input from exhausting the stack).
    bool read_any(Json& out, int depth_left);
    // The kind at the cursor does not fit: consume a scalar (to describe it) and fail.
    bool fail_invalid_type(std::string_view expected);

  private:
    int peek() const {
        return m_index < m_text.size() ? static_cast<unsigned char>(m_text[m_index]) : -1;
    }
    bool parse_ident(std::string_view rest);
    bool parse_integer(bool positive, JsonNumber& out);
    bool finish_float(bool positive, std::size_t start, bool zero_significand, JsonNumber& out);
    bool parse_string_body(std::string& scratch, std::string_view& out);
    bool parse_escape(std::string& scratch);
    bool parse_unicode_escape(std::string& scratch);
    bool decode_hex4(std::uint32_t& out);
    bool skip_string_body();

    std::string_view m_text;
    std::size_t m_index = 0;
    bool m_failed = false;
    bool m_placed = false;
    std::string m_message;
    std::size_t m_error_index = 0;
    std::string m_scratch; // unescaped string values, reused from one value to the next
};

} // namespace ulvo::workspace
