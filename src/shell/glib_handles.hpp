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
using GErrorPtr = Unique<GError, g_error_free>;
using GVariantPtr = Unique<GVariant, g_variant_unref>;
using GListPtr = Unique<GList, g_list_free>;

inline void free_string_list(GSList* list) { g_slist_free_full(list, g_free); }
// A list of texts that owns both its links and its texts.
using GStringListPtr = Unique<GSList, free_string_list>;

// Takes a GError (which may be null) and returns its message; the error is freed. A GError
// never leaves the shell: callers keep only the text.
inline std::string error_text(GError* error, const char* fallback = "unknown error") {
    const GErrorPtr owned(error);
    if (!owned || owned->message == nullptr) return fallback;
    return owned->message;
}

} // namespace ulvo::shell
