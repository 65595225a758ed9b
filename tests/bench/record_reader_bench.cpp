// Throughput of the typed record reader against nlohmann's parse of the same text, on
// 10 MB store files: chat history with Korean text, and projects.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "workspace/records.hpp"

namespace {

using namespace ulvo;
using namespace ulvo::workspace;

constexpr std::size_t k_target_bytes = 10 * 1024 * 1024;

const std::string& chat_text() {
    static const std::string text = [] {
        std::vector<ChatHistoryItem> items;
        std::size_t bytes = 0;
        for (int i = 0; bytes < k_target_bytes; ++i) {
            ChatHistoryItem item{"chat_" + std::to_string(i), "프로젝트 회의 요약 " + std::to_string(i),
                                 "2024-01-09T12:00:00",
                                 "이 코드의 보안 취약점을 분석하고 \"패치\"를 제안해 주세요.\n감사합니다.",
                                 "분석 결과: SQL 인젝션 위험이 있는 쿼리 3곳을 찾았습니다. 매개변수화된 쿼리를 "
                                 "사용하도록 수정하는 것을 권장합니다. \\n 예시 코드는 아래와 같습니다."};
            bytes += 420;
            items.push_back(std::move(item));
        }
        return to_pretty_text(items);
    }();
    return text;
}

const std::string& project_text() {
    static const std::string text = [] {
        std::vector<Project> items;
        std::size_t bytes = 0;
        for (int i = 0; bytes < k_target_bytes; ++i) {
            items.push_back({"proj_" + std::to_string(i), "Project number " + std::to_string(i),
                             "/home/user/Documents/ULVO/projects/project-" + std::to_string(i),
                             "A registered project used to measure the store reader"});
            bytes += 200;
        }
        return to_pretty_text(items);
    }();
    return text;
}

template <class Record>
void typed_reader(benchmark::State& state, const std::string& (*text)()) {
    const std::string& input = text();
    for (auto _ : state) {
        auto records = read_list<Record>(input);
        if (!records) state.SkipWithError(records.error().c_str());
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

template <class JsonType>
void nlohmann_parse(benchmark::State& state, const std::string& (*text)()) {
    const std::string& input = text();
    for (auto _ : state) {
        auto value = JsonType::parse(input);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void typed_reader_chat(benchmark::State& s) { typed_reader<ChatHistoryItem>(s, chat_text); }
void nlohmann_json_chat(benchmark::State& s) { nlohmann_parse<nlohmann::json>(s, chat_text); }
void nlohmann_ordered_json_chat(benchmark::State& s) { nlohmann_parse<nlohmann::ordered_json>(s, chat_text); }
void typed_reader_projects(benchmark::State& s) { typed_reader<Project>(s, project_text); }
void nlohmann_json_projects(benchmark::State& s) { nlohmann_parse<nlohmann::json>(s, project_text); }
void nlohmann_ordered_json_projects(benchmark::State& s) { nlohmann_parse<nlohmann::ordered_json>(s, project_text); }

BENCHMARK(typed_reader_chat)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_json_chat)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_ordered_json_chat)->Unit(benchmark::kMillisecond);
BENCHMARK(typed_reader_projects)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_json_projects)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_ordered_json_projects)->Unit(benchmark::kMillisecond);

// Keeps each run's throughput so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> mb_per_second;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) mb_per_second[run.benchmark_name()] = it->second.value / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ninput sizes: chat %.1f MB, projects %.1f MB\n", chat_text().size() / 1e6,
                project_text().size() / 1e6);
    for (const char* set : {"chat", "projects"}) {
        const auto find = [&](const std::string& prefix) {
            const auto it = reporter.mb_per_second.find(prefix + "_" + set);
            return it == reporter.mb_per_second.end() ? 0.0 : it->second;
        };
        const double ours = find("typed_reader");
        const double plain = find("nlohmann_json");
        const double ordered = find("nlohmann_ordered_json");
        if (plain > 0 && ordered > 0)
            std::printf("%-8s typed reader %7.1f MB/s | nlohmann::json %6.1f MB/s (ratio %.2fx) | "
                        "ordered_json %6.1f MB/s (ratio %.2fx)\n",
                        set, ours, plain, ours / plain, ordered, ours / ordered);
    }
    benchmark::Shutdown();
    return 0;
}
