// Lookup, Brotli decompression and MIME types of the embedded files.
#include "assets/embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "common/text_format.hpp"

namespace ulvo::assets {

// Turns a request path into the bytes and MIME type of a file compiled into the program. A caller
// first looks up the entry with find, then passes it to decompress or, when it owns a buffer, to
// decompress_into, which does the work for both. The lookup halves the table by byte-wise path
// comparison, so an unsorted table would miss entries that exist. mime_type_for stands apart,
// judging the path text alone. Nothing here keeps mutable state.
const EmbeddedFile* FileTable::find(std::string_view path) const {
    const EmbeddedFile* end = files + count;
    const EmbeddedFile* at =
        std::lower_bound(files, end, path, [](const EmbeddedFile& file, std::string_view key) {
            return file.path < key;
        });
    return at != end && at->path == path ? at : nullptr;
}

// The caller must provide file.size bytes at `out`; on an error they may be partly written.
Result<void> decompress_into(const EmbeddedFile& file, unsigned char* out) {
    std::size_t out_size = file.size;
    // An empty file compresses to a stream that still needs a non-null output pointer.
    std::uint8_t empty = 0;
    // out_size goes in as the room available and comes back as the bytes written, so a stream that
    // is too long fails in the decoder and one that is too short fails the size comparison.
    const BrotliDecoderResult result = BrotliDecoderDecompress(
        file.compressed_size, file.compressed, &out_size, file.size == 0 ? &empty : out);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != file.size) {
        return Error{fill("embedded file {} is damaged", file.path)};
    }
    return {};
}

Result<std::string> decompress(const EmbeddedFile& file) {
    std::string out(file.size, '\0');
    if (auto done = decompress_into(file, reinterpret_cast<unsigned char*>(out.data())); !done) {
        return Error{std::move(done).error()};
    }
    return out;
}

std::string_view mime_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> types{{
        {".html", "text/html"},        {".htm", "text/html"},     {".js", "text/javascript"},
        {".mjs", "text/javascript"},   {".css", "text/css"},      {".json", "application/json"},
        {".map", "application/json"},  {".svg", "image/svg+xml"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},   {".gif", "image/gif"},
        {".webp", "image/webp"},       {".ico", "image/x-icon"},  {".woff", "font/woff"},
        {".woff2", "font/woff2"},      {".ttf", "font/ttf"},      {".otf", "font/otf"},
        {".wasm", "application/wasm"}, {".txt", "text/plain"},    {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
    }};
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/v1.2/readme" has its dot at 3 and its
    // slash at 5, so it has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    std::string extension(path.substr(dot));
    // The table's keys are lower case, so "/a.min.JS" is cut to ".JS" and matches as ".js". The
    // unsigned char parameter matters, since tolower is undefined for negative values other than
    // EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : types) {
        if (known == extension) return type;
    }
    return "application/octet-stream";
}

} // namespace ulvo::assets
