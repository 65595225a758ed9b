// The fs.* scope under a race: another process swaps a folder inside the scope with a link to a
// folder outside it, over and over, while the page's operations run on a path through that
// folder. Whatever the timing, nothing outside is created, changed, removed or read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "support/case_name.hpp"
#include "support/fake_page_host.hpp"
#include "support/temp_dir.hpp"

namespace ulvo::shell_rules {
namespace {
namespace fs = std::filesystem;

// Every file and folder below `root` with the content of each file.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string content = "<dir>";
        if (!entry.is_directory()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            content = text.str();
        }
        found[fs::relative(entry.path(), root).string()] = content;
    }
    return found;
}

void put(int dir_fd, const char* name, std::string_view content) {
    const int fd = ::openat(dir_fd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fd);
}

// What one row gets: the folder that really lies inside (whatever name it has at the moment),
// and the path the page asks for through the swapped name.
struct Race {
    int real_fd;
    std::string swapped; // $HOME/.ulvo/race/d
};

struct RaceCase {
    const char* name;
    // Puts in the real folder what the operation acts on, before each attempt.
    std::function<void(const Race&)> arm;
    std::string op;
    std::function<Json(const Race&)> args;
    // An answer that would show something read from outside.
    std::string leak = "";
    friend void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }
};

const RaceCase k_cases[] = {
    {"WriteFile", [](const Race& r) { ::unlinkat(r.real_fd, "target.txt", 0); }, "fs.writeFile",
     [](const Race& r) {
         return Json{{"path", r.swapped + "/target.txt"}, {"contents", "x"}};
     }},
    {"RemoveDirRecursive",
     [](const Race& r) {
         ::mkdirat(r.real_fd, "victim", 0755);
         const int victim = ::openat(r.real_fd, "victim", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         put(victim, "precious.txt", "inner");
         ::close(victim);
     },
     "fs.removeDir",
     [](const Race& r) {
         return Json{{"path", r.swapped + "/victim"}, {"recursive", true}};
     }},
    {"RemoveDirEmpty", [](const Race& r) { ::mkdirat(r.real_fd, "empty", 0755); }, "fs.removeDir",
     [](const Race& r) {
         return Json{{"path", r.swapped + "/empty"}};
     }},
    {"RemoveFile", [](const Race& r) { put(r.real_fd, "precious.txt", "inner"); }, "fs.removeFile",
     [](const Race& r) {
         return Json{{"path", r.swapped + "/precious.txt"}};
     }},
    {"CreateDir", [](const Race& r) { ::unlinkat(r.real_fd, "made", AT_REMOVEDIR); },
     "fs.createDir",
     [](const Race& r) {
         return Json{{"path", r.swapped + "/made"}, {"recursive", true}};
     }},
    {"CopyFileInto", [](const Race& r) { ::unlinkat(r.real_fd, "copy.txt", 0); }, "fs.copyFile",
     [](const Race& r) {
         const std::string source = fs::path(r.swapped).parent_path().string() + "/source.txt";
         return Json{{"path", source}, {"destination", r.swapped + "/copy.txt"}};
     }},
    {"RenameOut", [](const Race& r) { put(r.real_fd, "moveme", "inner"); }, "fs.rename",
     [](const Race& r) {
         const std::string beside = fs::path(r.swapped).parent_path().string() + "/moved";
         return Json{{"path", r.swapped + "/moveme"}, {"newPath", beside}};
     }},
    {"ReadTextFile", [](const Race& r) { put(r.real_fd, "secret.txt", "inner"); },
     "fs.readTextFile",
     [](const Race& r) {
         return Json{{"path", r.swapped + "/secret.txt"}};
     },
     "outside secret"},
    {"ReadDir", [](const Race&) {}, "fs.readDir",
     [](const Race& r) {
         return Json{{"path", r.swapped}, {"recursive", true}};
     },
     "only-outside"},
};

class ScopeRace : public testing::TestWithParam<RaceCase> {};

TEST_P(ScopeRace, NothingOutsideIsTouched) {
    const RaceCase& c = GetParam();
    test::TempDir dir;
    const fs::path home = dir / "home";
    const fs::path race = home / ".ulvo" / "race";
    const fs::path outside = home / "outside";
    fs::create_directories(race / "d");
    fs::create_directories(outside / "victim");
    fs::create_directories(outside / "empty");
    std::ofstream(outside / "victim" / "precious.txt") << "outside";
    std::ofstream(outside / "precious.txt") << "outside";
    std::ofstream(outside / "secret.txt") << "outside secret";
    std::ofstream(outside / "moveme") << "outside";
    std::ofstream(outside / "only-outside") << "outside";
    std::ofstream(race / "source.txt") << "source";
    fs::create_directory_symlink(outside, race / "link");
    const auto before = snapshot(outside);

    const int real_fd = ::open((race / "d").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(real_fd, 0);
    const int race_fd = ::open(race.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(race_fd, 0);
    const Race r{real_fd, (race / "d").string()};

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop.load(std::memory_order_relaxed))
            ::renameat2(race_fd, "d", race_fd, "link", RENAME_EXCHANGE);
    });

    // Unchecked, each operation touched the folder outside within a few hundred attempts.
    test::FakePageHost host(home);
    constexpr int k_attempts = 1500;
    int done = 0;
    int leaked_at = -1;
    for (int i = 0; i < k_attempts && leaked_at < 0; ++i) {
        c.arm(r);
        const std::string reply = host.operation(c.op, c.args(r));
        if (reply.starts_with(R"({"ok")")) ++done;
        if (!c.leak.empty() && reply.find(c.leak) != std::string::npos) leaked_at = i;
    }
    stop = true;
    swapper.join();
    ::close(real_fd);
    ::close(race_fd);

    // What an operation does outside stays there (the rows never touch it themselves).
    EXPECT_EQ(snapshot(outside), before);
    EXPECT_EQ(leaked_at, -1) << "read from outside at attempt " << leaked_at;
    // The race must have let the operation through at times, or it proved nothing.
    EXPECT_GT(done, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, ScopeRace, testing::ValuesIn(k_cases), test::CaseName{});

} // namespace
} // namespace ulvo::shell_rules
