// The app catalog and the installed-apps store.
#include "workspace/apps.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "workspace/store_file.hpp"
#include "workspace/stores.hpp"

namespace ulvo::workspace {
namespace {

// Joins a fixed catalog with a JSON list of installed apps kept in one file. Installing copies a
// catalog entry into that list, while enabling and removing share a helper that edits the stored
// list in place. Each of these changes holds the file's lock from before the load until after the
// write, so that two of them cannot overwrite each other's result. Listing takes no lock and
// leaves the file as it is.
constexpr std::string_view k_installed_file = "installed_apps.json";

// Loads the store for enable_app and remove_app, applies `change` and writes the list back,
// also when nothing changed.
template <class Change> Result<void> change_installed(Change change) {
    const auto path = get_ecosystem_path(k_installed_file);
    // Asked before the lock too, so that a missing store leaves no lock file behind.
    if (!has_status(path)) return Error{"앱이 설치되지 않았습니다."};
    // Held until the function returns, so the load, the change and the write count as one step.
    const auto lock = lock_file(path);
    // Checked again because the store may have disappeared while this call waited for the lock.
    if (!has_status(path)) return Error{"앱이 설치되지 않았습니다."};
    auto list = load_for_change<InstalledApp>(path, OnReadFailure::report);
    if (!list) return Error{std::move(list).error()};
    // The change edits the loaded list in memory; nothing reaches the file before the write below,
    // whose outcome becomes the caller's answer.
    change(*list);
    return write_file_atomic(path, to_pretty_text(*list));
}

} // namespace

std::vector<AppItem> get_available_apps() {
    // The first text of each row is the id that install_app looks up and stored records keep.
    // Changing one would cut the entry off from apps already installed under the old id, and they
    // could then be installed a second time.
    return {
        {"app_zapier", "Zapier Connect", "9,000+ 앱과 ULVO를 연결하는 범용 자동화", "Workflow"},
        {"app_make", "Make (Integromat)", "시각적 플로우 설계를 통한 고급 자동화 브릿지",
         "Workflow"},
        {"app_n8n", "n8n Orchestrator", "오픈소스 기반의 자율 에이전트 워크플로우 제어",
         "Workflow"},
        {"app_langgraph", "LangGraph Engine", "상태 기반 멀티 에이전트 오케스트레이션", "Agentic"},
        {"app_crewai", "CrewAI Manager", "역할 기반 협업 에이전트 조직 및 관리", "Agentic"},
        {"app_dify", "Dify LLMOps", "기업용 LLM 앱 개발 및 API 관리 플랫폼", "Agentic"},
        {"app_uipath", "UiPath RPA Bridge", "데스크톱 및 웹 화면 조작 자동화 연동", "RPA"},
        {"app_airtable", "Airtable DB", "지능형 데이터베이스 연동 및 상태 저장", "Data"},
        {"app_notion", "Notion AI Sync", "문서 관리 및 지식 베이스 자동 동기화", "Document"},
        {"app_retool", "Retool Admin", "사내 관리 시스템 및 대시보드 즉시 구축", "System"},
    };
}

Result<std::vector<InstalledApp>> get_installed_apps() {
    const auto path = get_ecosystem_path(k_installed_file);
    // A missing store means nothing is installed yet and is no error; a file that is there but
    // cannot be read or parsed is one.
    if (!has_status(path)) return std::vector<InstalledApp>{};
    auto text = read_text_file(path);
    if (!text) return Error{std::move(text).error()};
    return read_list<InstalledApp>(*text);
}

// The remainder is 0 to 27, so adding 1 gives a day that always exists. For example, 1700000000
// leaves 20 and gives day 21. Negative input is answered first because % would keep its sign and
// could give a day below 1.
int install_day(long long seconds_since_epoch) {
    if (seconds_since_epoch < 0) return 1;
    return static_cast<int>(seconds_since_epoch % 28) + 1;
}

Result<InstalledApp> install_app(std::string appId, [[maybe_unused]] const Json& config) {
    const auto catalog = get_available_apps();
    const auto entry = std::find_if(catalog.begin(), catalog.end(),
                                    [&](const AppItem& app) { return app.id == appId; });
    // An unknown id is refused before the lock is taken, so it does not touch the store.
    if (entry == catalog.end()) return Error{"앱을 찾을 수 없습니다."};

    const auto path = get_ecosystem_path(k_installed_file);
    const auto lock = lock_file(path);
    std::vector<InstalledApp> list;
    if (has_status(path)) {
        // Installing never fails on a store it cannot use; what the store held is kept aside.
        auto loaded = load_for_change<InstalledApp>(path, OnReadFailure::keep_aside);
        if (!loaded) return Error{std::move(loaded).error()};
        list = std::move(*loaded);
    }
    // The duplicate check runs on the list loaded under the lock, so an install that finished just
    // before is seen. The id is the only thing compared.
    if (std::any_of(list.begin(), list.end(),
                    [&](const InstalledApp& app) { return app.id == appId; }))
        return Error{"이미 설치된 앱입니다."};

    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const int day = install_day(static_cast<long long>(seconds.count()));
    // The pad keeps the day at two digits: day 5 gives 2024-01-05T12:00:00.
    const std::string installed_at = fill("2024-01-{}{}T12:00:00", day < 10 ? "0" : "", day);
    InstalledApp app{appId, entry->name, entry->desc, entry->category, "1.0.0", installed_at, true};
    list.push_back(app);
    // The new record is returned only once it has been written; a failed write gives the error
    // instead.
    if (auto written = write_file_atomic(path, to_pretty_text(list)); !written)
        return Error{std::move(written).error()};
    return app;
}

Result<void> enable_app(std::string appId) {
    return change_installed([&](std::vector<InstalledApp>& list) {
        const auto app = std::find_if(list.begin(), list.end(), [&](const InstalledApp& stored) {
            return stored.id == appId;
        });
        if (app != list.end()) app->enabled = true;
    });
}

Result<void> remove_app(std::string appId) {
    return change_installed([&](std::vector<InstalledApp>& list) {
        // Removes duplicates of the id as well, where enable_app stops at the first match.
        std::erase_if(list, [&](const InstalledApp& stored) { return stored.id == appId; });
    });
}

} // namespace ulvo::workspace
