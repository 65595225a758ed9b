// Serving the embedded files: Brotli-decompressed into a buffer the response stream owns.
#include "shell/app_scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "assets/app_tables.hpp"
#include "shell/glib_handles.hpp"

namespace ulvo::shell {
namespace {

// Answers the web view's requests for "app" addresses from the embedded files. Registration ties
// the scheme to one handler, which decodes the path, looks it up, decompresses the file into a
// fresh buffer and wraps that in a stream for the response. An unknown path or failed
// decompression ends the request with a not-found error instead.
constexpr const char* k_scheme = "app";

void finish_not_found(WebKitURISchemeRequest* request, const std::string& path) {
    const GErrorPtr error(
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no embedded file %s", path.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void on_app_scheme(WebKitURISchemeRequest* request, gpointer) {
    const char* raw = webkit_uri_scheme_request_get_path(request);
    // Unescaping gives null for a malformed escape; that becomes an empty path and so ends at
    // /index.html, as "/" does.
    GCharPtr decoded(g_uri_unescape_string(raw != nullptr ? raw : "/", nullptr));
    std::string path = decoded ? decoded.get() : "";
    if (path.empty() || path == "/") path = "/index.html";
    const assets::EmbeddedFile* file = assets::web_files.find(path);
    if (file == nullptr) return finish_not_found(request, path);
    // The extra byte keeps the pointer non-null for an empty file, because g_malloc(0) returns
    // null. The buffer must come from g_malloc, since g_free releases it both here on failure and
    // later in the stream.
    Unique<unsigned char, g_free> bytes(static_cast<unsigned char*>(g_malloc(file->size + 1)));
    if (!assets::decompress_into(*file, bytes.get())) return finish_not_found(request, path);
    // The stream owns the buffer from here on.
    auto stream = GRef<GInputStream>::adopt(g_memory_input_stream_new_from_data(
        bytes.release(), static_cast<gssize>(file->size), g_free));
    auto response = GRef<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(file->size)));
    // The C calls below need null-terminated text.
    const std::string mime(file->mime_type);
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    // Also as a header, so the page's own fetch of an embedded file sees the type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mime.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

void register_app_scheme(WebKitWebContext* context) {
    // The handler gets no user data, so nothing has to outlive this call for its sake.
    webkit_web_context_register_uri_scheme(context, k_scheme, on_app_scheme, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, k_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, k_scheme);
}

} // namespace ulvo::shell
