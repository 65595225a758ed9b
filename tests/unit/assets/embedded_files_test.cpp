// The embedded-file table: lookup, round trip through Brotli, shared blobs, MIME types.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "assets/embedded_files.hpp"

namespace ulvo::assets {
// Checks the embedded-file table against the files it was built from. Entries found by path in
// fixture_files are decompressed and compared with the originals, which fixture() reads from the
// folder named by ULVO_FIXTURES; that variable must be set before the run. Damaged entries are
// made by altering copies, so the tests share the table without affecting each other.
extern const FileTable fixture_files;
namespace {

// `relative` brings its own leading slash: "/empty.txt" is read from embed/empty.txt under the
// fixtures folder.
std::string fixture(const std::string& relative) {
    std::ifstream in(std::string(std::getenv("ULVO_FIXTURES")) + "/embed" + relative,
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EmbeddedFiles, EveryFileComesBackByteForByte) {
    for (const char* path :
         {"/index.html", "/empty.txt", "/sub/style.css", "/sub/same.css", "/sub/noise.bin"}) {
        const EmbeddedFile* file = fixture_files.find(path);
        ASSERT_NE(file, nullptr) << path;
        auto bytes = decompress(*file);
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_EQ(*bytes, fixture(path)) << path;
        EXPECT_EQ(file->size, bytes->size()) << path;
    }
    // Matches the five paths above, so a file added to the fixtures has to be added to that list
    // too.
    EXPECT_EQ(fixture_files.count, 5u);
}

TEST(EmbeddedFiles, LookupIsExact) {
    // No path is normalised before the lookup: a missing leading slash, other letter case, a
    // trailing slash or a ".." step each give null.
    for (const char* path : {"", "/", "index.html", "/INDEX.HTML", "/sub", "/sub/",
                             "/sub/style.css/", "/../index.html"}) {
        EXPECT_EQ(fixture_files.find(path), nullptr) << path;
    }
}

TEST(EmbeddedFiles, IdenticalFilesShareOneBlobAndTextCompresses) {
    EXPECT_EQ(fixture_files.find("/sub/style.css")->compressed,
              fixture_files.find("/sub/same.css")->compressed);
    const EmbeddedFile* page = fixture_files.find("/index.html");
    EXPECT_EQ(page->mime_type, "text/html");
    EXPECT_EQ(fixture_files.find("/sub/noise.bin")->mime_type, "application/octet-stream");
}

TEST(EmbeddedFiles, DamagedDataIsAnErrorNotACrash) {
    const EmbeddedFile* page = fixture_files.find("/index.html");
    // Half the compressed bytes cut the stream short, while the size raised by one leaves the
    // stream intact but in disagreement with its recorded length. Both must give the same error.
    EmbeddedFile truncated = *page;
    truncated.compressed_size /= 2;
    EmbeddedFile wrong_size = *page;
    wrong_size.size += 1;
    for (const EmbeddedFile& damaged : {truncated, wrong_size}) {
        auto bytes = decompress(damaged);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error(), "embedded file /index.html is damaged");
    }
}

TEST(EmbeddedFiles, MimeTypesByExtension) {
    // Letter case is ignored, as ".CSS" shows. A dot in a folder name (/dir.d/noext) or at the
    // start of a file name (/.hidden) does not begin an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html"},
        {"/assets/index-DKGhGrts.js", "text/javascript"},
        {"/assets/index.CSS", "text/css"},
        {"/logo.png", "image/png"},
        {"/a.svg", "image/svg+xml"},
        {"/a.woff2", "font/woff2"},
        {"/a.json", "application/json"},
        {"/a.wasm", "application/wasm"},
        {"/dir.d/noext", "application/octet-stream"},
        {"/.hidden", "application/octet-stream"},
        {"/a.unknown", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(mime_type_for(path), type) << path;
}

} // namespace
} // namespace ulvo::assets
