// One level of a project's file tree: order, left-out names, paths and links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "workspace/file_tree.hpp"

namespace ulvo::workspace {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file and its one byte are on
// disk when the function returns. An existing file is cut to that byte.
void touch(const fs::path& path) { std::ofstream(path).put('x'); }

// Keeps the order of the nodes, so one comparison checks both which names are listed and how they
// are sorted.
std::vector<std::string> names_of(const std::vector<FileNode>& nodes) {
    std::vector<std::string> names;
    for (const auto& node : nodes)
        names.push_back(node.name);
    return names;
}

class ProjectFiles : public testing::Test {
  protected:
    test::TempDir root;
};

TEST_F(ProjectFiles, DirectoriesFirstThenByteOrder) {
    for (const char* file : {"b.txt", "A", "a"})
        touch(root / file);
    for (const char* dir : {"lib", "Zed"})
        fs::create_directory(root / dir);

    const auto nodes = get_project_files(root.path().string());
    ASSERT_TRUE(nodes) << nodes.error();
    // Within each group capitals come before small letters, because the bytes are compared: Z is
    // 5A and l is 6C. Grouping comes first, so the directory lib still precedes the file A.
    EXPECT_EQ(names_of(*nodes), (std::vector<std::string>{"Zed", "lib", "A", "a", "b.txt"}));
    for (const auto& node : *nodes) {
        EXPECT_EQ(node.is_dir, node.name == "Zed" || node.name == "lib") << node.name;
        // Only one level is read. The key is present with a null value even for directories, since
        // at() would throw if it were missing.
        EXPECT_TRUE(to_json(node).at("children").is_null()) << node.name;
        EXPECT_EQ(node.path, (root / node.name).string());
    }
}

// Names that start with a dot are dropped for files and directories alike. The tool directories
// are matched by their whole name and exact case, so Target, node_modules_old and venv.txt stay.
// The test needs a file system that keeps target and Target apart.
TEST_F(ProjectFiles, HiddenAndToolDirectoriesAreLeftOut) {
    for (const char* dir : {".git", "venv", "target", "Library", "node_modules", "Target",
                            "library", "node_modules_old"})
        fs::create_directory(root / dir);
    for (const char* file : {".DS_Store", ".env", "venv.txt"})
        touch(root / file);

    const auto nodes = get_project_files(root.path().string());
    ASSERT_TRUE(nodes) << nodes.error();
    EXPECT_EQ(names_of(*nodes),
              (std::vector<std::string>{"Target", "library", "node_modules_old", "venv.txt"}));
}

TEST_F(ProjectFiles, PathsFollowTheRootAsGiven) {
    fs::create_directory(root / "src");
    touch(root / "src" / "main.cpp");
    // The relative roots below only resolve from inside the project folder.
    test::ScopedWorkingDir cwd(root.path());

    // A root of "./" becomes the absolute current directory, while "." stays relative and gives
    // "./src". A slash at the end of the root is not doubled in the result.
    const std::pair<std::string, std::string> cases[] = {
        {"./", (fs::current_path() / "src").string()},
        {".", "./src"},
        {"src", "src/main.cpp"},
        {"src/", "src/main.cpp"},
        {root.path().string() + "/", (root / "src").string()},
    };
    for (const auto& [root_path, first_path] : cases) {
        const auto nodes = get_project_files(root_path);
        ASSERT_TRUE(nodes) << root_path << ": " << nodes.error();
        // front() must not be called on an empty list, so this check has to end the test.
        ASSERT_FALSE(nodes->empty()) << root_path;
        EXPECT_EQ(nodes->front().path, first_path) << root_path;
    }
}

// A link to a directory counts as a directory and is sorted among them. A link whose target is
// missing is still listed, as a file, which puts it last although its name comes first by bytes.
TEST_F(ProjectFiles, LinksCountByTheirTarget) {
    fs::create_directory(root / "real");
    fs::create_directory_symlink(root / "real", root / "to_dir");
    fs::create_symlink(root / "gone", root / "dangling");

    const auto nodes = get_project_files(root.path().string());
    ASSERT_TRUE(nodes) << nodes.error();
    ASSERT_EQ(names_of(*nodes), (std::vector<std::string>{"real", "to_dir", "dangling"}));
    EXPECT_TRUE((*nodes)[1].is_dir);
    EXPECT_FALSE((*nodes)[2].is_dir);
}

// A byte that is not UTF-8 neither hides the entry nor fails the call. The name and the path are
// both converted to valid text, so they differ from the raw bytes on disk.
TEST_F(ProjectFiles, NameThatIsNotUtf8IsListedWithAReplacementCharacter) {
    touch(root / "bad\xFFname");
    const auto nodes = get_project_files(root.path().string());
    ASSERT_TRUE(nodes) << nodes.error();
    ASSERT_EQ(nodes->size(), 1u);
    EXPECT_EQ(nodes->front().name, "bad\xEF\xBF\xBDname");
    EXPECT_EQ(nodes->front().path, root.path().string() + "/bad\xEF\xBF\xBDname");
}

TEST_F(ProjectFiles, MissingRootAndFileRootAreErrors) {
    touch(root / "file.txt");
    // An empty or absent path gets the app's own message. A file does exist, so it passes that
    // check and fails with the system's error when it is opened as a directory.
    const std::pair<std::string, std::string> cases[] = {
        {"", "경로가 존재하지 않습니다."},
        {(root / "nowhere").string(), "경로가 존재하지 않습니다."},
        {(root / "file.txt").string(), "Not a directory (os error 20)"},
        // The part before the NUL byte exists; the path as given does not.
        {root.path().string() + std::string(1, '\0') + "x", "경로가 존재하지 않습니다."},
    };
    for (const auto& [root_path, message] : cases) {
        const auto nodes = get_project_files(root_path);
        ASSERT_FALSE(nodes) << root_path;
        EXPECT_EQ(nodes.error(), message);
    }
}

} // namespace
} // namespace ulvo::workspace
