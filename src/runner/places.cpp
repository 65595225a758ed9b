// The runner's places. The build-time root comes from the ULVO_APP_SOURCE_DIR build setting.
#include "runner/places.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "common/user_places.hpp"

#ifndef ULVO_APP_SOURCE_DIR
#error "ULVO_APP_SOURCE_DIR must name the application's source directory inside the platform tree"
#endif

namespace ulvo::runner {

namespace fs = std::filesystem;

// Works out the directories and scripts that children are started with. One root is derived from
// the build setting, another from the user's environment, while the working parent and the
// launcher depend on the process's current directory at the time of the call. Nothing is cached,
// so a changed current directory changes the later answers.
fs::path app_source_dir() { return ULVO_APP_SOURCE_DIR; }

Result<fs::path> platform_root_of(const fs::path& source_dir) {
    // "/" and the empty path have no parent; a trailing separator names the same directory.
    const fs::path dir = source_dir.has_filename() ? source_dir : source_dir.parent_path();
    // The root directory is its own parent in std::filesystem, so it has to be refused explicitly.
    if (dir.empty() || dir == dir.root_path()) return Error{"프로젝트 루트 찾기 실패"};
    return dir.parent_path();
}

Result<fs::path> build_time_platform_root() { return platform_root_of(app_source_dir()); }

fs::path entry_script(const fs::path& root) { return root / "src" / "cli" / "main.py"; }

// The qualified call reaches the outer namespace's function, which takes the environment.
std::string platform_root() { return ulvo::platform_root(UserEnvironment::from_process()); }

fs::path working_parent_dir() {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    if (ec || current.empty() || current == current.root_path()) return ".";
    return current.parent_path();
}

Result<fs::path> find_launcher() {
    for (const char* candidate : {"../ulvo.sh", "./ulvo.sh", "../../ulvo.sh"}) {
        struct stat status;
        // stat follows links, so a link whose target is gone fails here and the next candidate is
        // tried.
        if (::stat(candidate, &status) != 0) continue;
        std::error_code ec;
        // The launcher runs start their child in "..", where a relative candidate would point
        // elsewhere; the canonical path is absolute and holds there too.
        fs::path canonical = fs::canonical(candidate, ec);
        if (ec) return Error{fill("경로 정규화 실패: {}", os_error_text(ec.value()))};
        return canonical;
    }
    return Error{"ULVO 실행 스크립트(ulvo.sh)를 찾을 수 없습니다."};
}

} // namespace ulvo::runner
