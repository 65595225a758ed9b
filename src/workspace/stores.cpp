// Projects, skills and connectors: one JSON list per file in the ecosystem directory.
#include "workspace/stores.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "common/user_places.hpp"
#include "workspace/store_file.hpp"

namespace ulvo::workspace {
namespace {

constexpr std::string_view k_projects_file = "projects.json";
constexpr std::string_view k_skills_file = "skills.json";
constexpr std::string_view k_connectors_file = "connectors.json";

template <class Record>
Result<std::vector<Record>> read_store(std::string_view file_name,
                                       std::vector<Record> when_missing) {
    const auto path = get_ecosystem_path(file_name);
    if (!has_status(path)) return when_missing;
    auto text = read_text_file(path);
    if (!text) return Error{std::move(text).error()};
    return read_list<Record>(*text);
}

// `make` builds the record from the number its id carries.
template <class Record, class Make>
Result<Record> add_to_store(std::string_view file_name, Make make) {
    const auto path = get_ecosystem_path(file_name);
    // Adds may run on several workers at once; each must see the list the previous one wrote.
    const auto lock = lock_file(path);
    std::vector<Record> list;
    if (has_status(path)) {
        auto loaded = load_for_change<Record>(path, OnReadFailure::report);
        if (!loaded) return Error{std::move(loaded).error()};
        list = std::move(*loaded);
    }
    Record record = make(list.size() + 1);
    list.push_back(record);
    if (auto written = write_file_atomic(path, to_pretty_text(list)); !written)
        return Error{std::move(written).error()};
    return record;
}

} // namespace

std::filesystem::path get_ecosystem_path(std::string_view file_name) {
    const auto dir = ecosystem_dir(UserEnvironment::from_process());
    // Made by the first operation of any store, a read included; the lock file of a change
    // lives in it too.
    ensure_directory(dir);
    return dir / file_name;
}

Result<std::vector<Project>> get_projects() {
    return read_store<Project>(
        k_projects_file,
        {Project{"p1", "ULVO Platform", "/opt/ulvo/platform", "AI Reasoning Infrastructure"},
         Project{"p2", "Quellor Engine", "/opt/ulvo/quellor-engine", "3D Visualizer Core"}});
}

Result<Project> add_project(std::string name, std::string path, std::string description) {
    return add_to_store<Project>(k_projects_file, [&](std::size_t number) {
        return Project{fill("proj_{}", number), std::move(name), std::move(path),
                       std::move(description)};
    });
}

Result<std::vector<Skill>> get_skills() {
    return read_store<Skill>(
        k_skills_file, {Skill{"s1", "Surgical Patching", "SEARCH/REPLACE file editing", "active"},
                        Skill{"s2", "Self-Healing", "Automated error diagnostics", "active"}});
}

Result<Skill> add_skill(std::string name, std::string capability) {
    return add_to_store<Skill>(k_skills_file, [&](std::size_t number) {
        return Skill{fill("skill_{}", number), std::move(name), std::move(capability), "active"};
    });
}

Result<std::vector<Connector>> get_connectors() {
    return read_store<Connector>(k_connectors_file, {});
}

Result<Connector> add_connector(std::string name, std::string serviceType) {
    return add_to_store<Connector>(k_connectors_file, [&](std::size_t number) {
        return Connector{fill("conn_{}", number), std::move(name), std::move(serviceType),
                         "connected"};
    });
}

} // namespace ulvo::workspace
