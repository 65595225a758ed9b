// Result<T>: a value or an error text, the subset of std::expected this code base uses.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace ulvo {

// A distinct type so that Result<std::string> can tell a value from an error.
struct Error {
    std::string text;
};

template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const& { return std::get<1>(m_state).text; }
    std::string&& error() && { return std::move(std::get<1>(m_state).text); }

    template <class U> T value_or(U&& fallback) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U> T value_or(U&& fallback) && {
        return has_value() ? std::move(*this).value() : static_cast<T>(std::forward<U>(fallback));
    }

  private:
    std::variant<T, Error> m_state;
};

// No value, only success or an error text.
template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : m_error(std::move(error.text)), m_failed(true) {}

    bool has_value() const noexcept { return !m_failed; }
    explicit operator bool() const noexcept { return has_value(); }
    const std::string& error() const& { return m_error; }
    std::string&& error() && { return std::move(m_error); }

  private:
    std::string m_error;
    bool m_failed = false;
};

} // namespace ulvo
