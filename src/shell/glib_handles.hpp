// RAII handles for the GLib, GTK and WebKit objects the shell keeps, and GError as text.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

namespace ulvo::shell {

// One strong reference of a GObject; adopts a reference the caller already owns.
template <class T> class GRef {
  public:
    GRef() = default;
    static GRef adopt(T* object) { return GRef(object); }
    static GRef share(T* object) {
        return GRef(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
    }
    GRef(const GRef& other) : m_object(other.m_object) {
        if (m_object) g_object_ref(m_object);
    }
    GRef(GRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GRef& operator=(GRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GRef() {
        if (m_object) g_object_unref(m_object);
    }
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

  private:
    explicit GRef(T* object) : m_object(object) {}
    T* m_object = nullptr;
};

// A uniquely owned C object released by `Free`.
template <auto Free> struct FreeWith {
    template <class T> void operator()(T* pointer) const { Free(pointer); }
};
template <class T, auto Free> using Unique = std::unique_ptr<T, FreeWith<Free>>;

using GCharPtr = Unique<char, g_free>;

// Takes a GError (which may be null) and returns its message; the error is freed. A GError
// never leaves the shell: callers keep only the text.
inline std::string error_text(GError* error, const char* fallback = "unknown error") {
    if (error == nullptr) return fallback;
    std::string text = error->message ? error->message : fallback;
    g_error_free(error);
    return text;
}

} // namespace ulvo::shell
