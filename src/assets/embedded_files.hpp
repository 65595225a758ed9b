// The table of files compiled into the executable, and how to get their bytes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace ulvo::assets {

// One file as ulvo-embed wrote it: Brotli-compressed bytes under a path key beginning with "/".
struct EmbeddedFile {
    std::string_view path;
    std::string_view mime_type;
    const unsigned char* compressed;
    std::size_t compressed_size;
    std::size_t size; // after decompression
};

// Entries sorted by path (the generator sorts them), so lookup is a binary search.
struct FileTable {
    const EmbeddedFile* files;
    std::size_t count;

    // Any thread. nullptr when no entry has exactly this path.
    const EmbeddedFile* find(std::string_view path) const;
};

// Any thread. The original bytes; an error when the stored data is damaged.
Result<std::string> decompress(const EmbeddedFile& file);
// Any thread. The same into `out`, which holds file.size bytes (a buffer the caller hands on).
Result<void> decompress_into(const EmbeddedFile& file, unsigned char* out);

// The MIME type the web view needs for a path, by its extension (case-insensitive);
// "application/octet-stream" when the extension is unknown.
std::string_view mime_type_for(std::string_view path);

} // namespace ulvo::assets
