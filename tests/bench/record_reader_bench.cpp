// The store readers side by side on files of 100,000 entries (chat history in Korean, projects):
// our typed reader, simdjson's On-Demand API decoding the same records (when the library was
// found at build time), and nlohmann's parse into a value tree; then the whole answer of
// get_chat_history and get_projects through the dispatcher, against the old way of answering
// (a value tree copied into its envelope). Each figure is one decode of the whole file; min,
// median and max over the repetitions are printed, then the ratios of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

#include "bridge/answer.hpp"
#include "bridge/dispatch.hpp"
#include "common/files.hpp"
#include "common/utf8.hpp"
#include "support/fake_app.hpp"
#include "support/temp_dir.hpp"
#include "workspace/records.hpp"

#if ULVO_BENCH_SIMDJSON
#include <simdjson.h>
#endif

namespace {

using namespace ulvo;
using namespace ulvo::workspace;

constexpr int k_entries = 100000;
constexpr int k_repetitions = 25;

const std::string& chat_text() {
    static const std::string text = [] {
        std::vector<ChatHistoryItem> items;
        for (int i = 0; i < k_entries; ++i) {
            items.push_back(
                {"chat_" + std::to_string(i), "프로젝트 회의 요약 " + std::to_string(i),
                 "2024-01-09T12:00:00",
                 "이 코드의 보안 취약점을 분석하고 \"패치\"를 제안해 주세요.\n감사합니다.",
                 "분석 결과: SQL 인젝션 위험이 있는 쿼리 3곳을 찾았습니다. 매개변수화된 쿼리를 "
                 "사용하도록 수정하는 것을 권장합니다. \\n 예시 코드는 아래와 같습니다."});
        }
        return to_pretty_text(items);
    }();
    return text;
}

const std::string& project_text() {
    static const std::string text = [] {
        std::vector<Project> items;
        for (int i = 0; i < k_entries; ++i) {
            items.push_back({"proj_" + std::to_string(i), "Project number " + std::to_string(i),
                             "/home/user/Documents/ULVO/projects/project-" + std::to_string(i),
                             "A registered project used to measure the store reader"});
        }
        return to_pretty_text(items);
    }();
    return text;
}

// ---- decoders ------------------------------------------------------------------------------

// What the stores do with a file's bytes: the UTF-8 check, then the typed reader.
template <class Record> void ours(benchmark::State& state, const std::string& (*text)()) {
    const std::string& input = text();
    const auto decode = [&] {
        if (!is_valid_utf8(input)) state.SkipWithError("not UTF-8");
        auto records = read_list<Record>(input);
        if (!records) state.SkipWithError(records.error().c_str());
        benchmark::DoNotOptimize(records);
    };
    decode(); // warm, as every decoder here is: the figures compare steady decoding
    for (auto _ : state)
        decode();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void nlohmann_tree(benchmark::State& state, const std::string& (*text)()) {
    const std::string& input = text();
    benchmark::DoNotOptimize(Json::parse(input));
    for (auto _ : state) {
        auto value = Json::parse(input);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

#if ULVO_BENCH_SIMDJSON
namespace od = simdjson::ondemand;

void take(od::value value, std::string& out) { out.assign(std::string_view(value.get_string())); }
void take(od::value value, std::optional<std::string>& out) {
    std::string_view text;
    if (value.get_string().get(text) == simdjson::SUCCESS)
        out.emplace(text);
    else if (value.is_null())
        out.reset();
    else
        throw simdjson::simdjson_error(simdjson::INCORRECT_TYPE);
}

void decode(od::object object, ChatHistoryItem& item) {
    for (auto field : object) {
        const std::string_view key = field.unescaped_key();
        if (key == "id")
            take(field.value(), item.id);
        else if (key == "title")
            take(field.value(), item.title);
        else if (key == "date")
            take(field.value(), item.date);
        else if (key == "input")
            take(field.value(), item.input);
        else if (key == "response")
            take(field.value(), item.response);
    }
}

void decode(od::object object, Project& item) {
    for (auto field : object) {
        const std::string_view key = field.unescaped_key();
        if (key == "id")
            take(field.value(), item.id);
        else if (key == "name")
            take(field.value(), item.name);
        else if (key == "path")
            take(field.value(), item.path);
        else if (key == "description")
            take(field.value(), item.description);
    }
}

// The parser, its buffers for a text of this size and the padded copy of the text are made
// once, and one decode runs, outside the timing: a parser that sizes its buffers inside the
// timed run pays for fresh memory pages there, which is not decoding (it once made simdjson
// look seven times slower on the chat file). The figure favours simdjson by what our reader
// pays for nothing of the kind. The library checks UTF-8 as it goes, as the stores' check does
// for ours.
template <class Record>
void simdjson_on_demand(benchmark::State& state, const std::string& (*text)()) {
    const simdjson::padded_string input(text());
    od::parser parser;
    if (parser.allocate(input.size()) != simdjson::SUCCESS) state.SkipWithError("no memory");
    const auto decode_all = [&] {
        std::vector<Record> records;
        try {
            auto document = parser.iterate(input);
            for (auto element : document.get_array())
                decode(element.get_object(), records.emplace_back());
        } catch (const simdjson::simdjson_error& error) {
            state.SkipWithError(error.what());
        }
        benchmark::DoNotOptimize(records);
    };
    decode_all();
    for (auto _ : state)
        decode_all();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
#endif

// ---- whole answers -------------------------------------------------------------------------

// A home holding both store files, written once.
const test::TempDir& home() {
    static const test::TempDir dir;
    static const bool written = [] {
        std::filesystem::create_directories(dir / ".ulvo" / "ecosystem");
        std::filesystem::create_directories(dir / "config");
        std::ofstream(dir / ".ulvo" / "ecosystem" / "projects.json", std::ios::binary)
            << project_text();
        std::ofstream(dir / "config" / "ulvo_history.json", std::ios::binary) << chat_text();
        ::setenv("HOME", dir.path().c_str(), 1);
        return true;
    }();
    (void)written;
    return dir;
}

// The command through the dispatcher, up to the envelope text the caller receives.
void answer(benchmark::State& state, const char* command) {
    auto app = std::make_shared<test::FakeApp>(home() / "config");
    const auto answer_once = [&] {
        std::promise<std::string> answered;
        bridge::dispatch_command({command, Json::object(), app,
                                  std::make_shared<test::RecordingWindow>(),
                                  bridge::Reply([&](Result<bridge::Answer> outcome) {
                                      answered.set_value(bridge::envelope_text(outcome));
                                  })});
        std::string text = answered.get_future().get();
        if (text.rfind("{\"ok\":[", 0) != 0) state.SkipWithError(text.substr(0, 200).c_str());
        return text.size();
    };
    // Warm like the decoders: the pool's workers and their memory have served a few answers.
    for (int i = 0; i < 3; ++i)
        answer_once();
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = answer_once();
    state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
}

// The previous way: the file read and decoded the same, then a value tree of the records,
// copied whole into its envelope, and the envelope printed.
template <class Record>
void answer_through_tree(benchmark::State& state, const std::filesystem::path& file) {
    const auto answer_once = [&] {
        auto text = read_text_file(file);
        if (!text) state.SkipWithError(text.error().c_str());
        auto records = read_list<Record>(*text);
        if (!records) state.SkipWithError(records.error().c_str());
        const Json value = to_json(*records);
        Json envelope = Json::object();
        envelope["ok"] = value;
        const std::string printed = to_compact_text(envelope);
        benchmark::DoNotOptimize(printed);
    };
    answer_once();
    for (auto _ : state)
        answer_once();
}

void ours_chat(benchmark::State& s) { ours<ChatHistoryItem>(s, chat_text); }
void ours_projects(benchmark::State& s) { ours<Project>(s, project_text); }
void nlohmann_chat(benchmark::State& s) { nlohmann_tree(s, chat_text); }
void nlohmann_projects(benchmark::State& s) { nlohmann_tree(s, project_text); }
void answer_chat(benchmark::State& s) { answer(s, "get_chat_history"); }
void answer_projects(benchmark::State& s) { answer(s, "get_projects"); }
void tree_answer_chat(benchmark::State& s) {
    answer_through_tree<ChatHistoryItem>(s, home() / "config" / "ulvo_history.json");
}
void tree_answer_projects(benchmark::State& s) {
    answer_through_tree<Project>(s, home() / ".ulvo" / "ecosystem" / "projects.json");
}
#if ULVO_BENCH_SIMDJSON
void simdjson_chat(benchmark::State& s) { simdjson_on_demand<ChatHistoryItem>(s, chat_text); }
void simdjson_projects(benchmark::State& s) { simdjson_on_demand<Project>(s, project_text); }
#endif

double smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void add(void (*function)(benchmark::State&), const char* name) {
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(k_repetitions)
        ->ComputeStatistics("min", smallest)
        ->ComputeStatistics("max", largest)
        ->ReportAggregatesOnly(true);
}

// Keeps min, median and max of each benchmark's time for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    struct Figures {
        double min = 0, median = 0, max = 0;
    };
    std::map<std::string, Figures> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Aggregate) continue;
            const double value = run.GetAdjustedRealTime();
            Figures& f = ms[run.run_name.function_name];
            if (run.aggregate_name == "min")
                f.min = value;
            else if (run.aggregate_name == "median")
                f.median = value;
            else if (run.aggregate_name == "max")
                f.max = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the process, so that every decoder and answer works in memory it
    // has touched before: otherwise each run's figure depends on whether the allocator handed
    // its pages back to the kernel in between, which varies from run to run by up to two times
    // on this machine and measures the kernel, not the code. --fresh-memory keeps the
    // allocator's defaults, to see that cost too.
    bool fresh_memory = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--fresh-memory") fresh_memory = true;
    if (!fresh_memory) {
        ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    // The repetitions of all benchmarks run in random order, so that a slow spell of the
    // machine falls on every decoder alike instead of on whichever ran during it.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    for (const char* set : {"chat", "projects"}) {
        const bool chat = std::string(set) == "chat";
        add(chat ? ours_chat : ours_projects, chat ? "ours_chat" : "ours_projects");
#if ULVO_BENCH_SIMDJSON
        add(chat ? simdjson_chat : simdjson_projects, chat ? "simdjson_chat" : "simdjson_projects");
#endif
        add(chat ? nlohmann_chat : nlohmann_projects, chat ? "nlohmann_chat" : "nlohmann_projects");
        add(chat ? answer_chat : answer_projects, chat ? "answer_chat" : "answer_projects");
        add(chat ? tree_answer_chat : tree_answer_projects,
            chat ? "tree_answer_chat" : "tree_answer_projects");
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%d entries: chat %.1f MB, projects %.1f MB; ms per whole file over %d runs\n",
                k_entries, static_cast<double>(chat_text().size()) / 1e6,
                static_cast<double>(project_text().size()) / 1e6, k_repetitions);
    std::printf("%-22s %9s %9s %9s %10s\n", "", "min", "median", "max", "MB/s");
    for (const char* set : {"chat", "projects"}) {
        const std::string& text = std::string(set) == "chat" ? chat_text() : project_text();
        const double mb = static_cast<double>(text.size()) / 1e6;
        const auto figures = [&](const char* what) {
            const auto it = reporter.ms.find(std::string(what) + "_" + set);
            return it == reporter.ms.end() ? SummaryReporter::Figures{} : it->second;
        };
        for (const char* what : {"ours", "simdjson", "nlohmann", "answer", "tree_answer"}) {
            const auto f = figures(what);
            if (f.median <= 0) continue;
            std::printf("%-22s %9.1f %9.1f %9.1f %10.0f\n", (std::string(what) + " " + set).c_str(),
                        f.min, f.median, f.max, mb / (f.median / 1000));
        }
        const double reader = figures("ours").median;
        if (const double simd = figures("simdjson").median; simd > 0)
            std::printf(
                "  %s: typed reader speed / simdjson On-Demand speed = %.2f (target at least 1)\n",
                set, simd / reader);
        std::printf("  %s: answer time / typed reader time = %.2f (target at most 2); through a "
                    "tree %.2f\n",
                    set, figures("answer").median / reader, figures("tree_answer").median / reader);
    }
    benchmark::Shutdown();
    return 0;
}
