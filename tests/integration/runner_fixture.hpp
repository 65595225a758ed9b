// The fixture of the runner's integration tests: the stand-in platform laid out under this
// test's HOME, the real interpreter first on PATH, calls through the real dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "common/files.hpp"
#include "runner/places.hpp"
#include "support/calls.hpp"
#include "support/fake_app.hpp"
#include "support/scoped_env.hpp"
#include "support/standin_platform.hpp"
#include "support/temp_dir.hpp"
#include "workspace/config.hpp"

namespace ulvo::test {

class RunnerTest : public testing::Test {
  protected:
    // A HOME and working directory of this test's own.
    TempDir sandbox;
    std::filesystem::path home = sandbox / "home";
    StandinPlatform platform{home};
    std::filesystem::path record = sandbox / "calls.jsonl";
    std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>(sandbox / "config");
    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();

    ~RunnerTest() override {
        while (!m_env.empty())
            m_env.pop_back(); // newest first, so a variable set twice is restored
    }

    void SetUp() override {
        run_in(sandbox / "work");
        set("HOME", home.string());
        set("PATH", platform.path_value());
        // The stand-in's sources are linked from the repository: keep caches out of it.
        set("PYTHONDONTWRITEBYTECODE", "1");
        set("ULVO_STANDIN_RECORD", record.string());
        set("ULVO_STANDIN_PAUSE_MS", "0");
        // The runs' own variables start unset, so what a child sees is what the run gave it.
        for (const char* name :
             {"ULVO_AI_KEY", "OPENAI_API_KEY", "ANTHROPIC_API_KEY", "MOONSHOT_API_KEY", "ULVO_OMNI",
              "ULVO_TEMP", "ULVO_PII_LEVEL", "ULVO_AUTO_CREATE", "PYTHONUNBUFFERED"})
            set(name, std::nullopt);
    }

    // Makes `dir` (created when missing) the working directory for the rest of the test.
    void run_in(const std::filesystem::path& dir) {
        m_cwd.reset();
        std::filesystem::create_directories(dir);
        m_cwd = std::make_unique<ScopedWorkingDir>(dir);
    }

    // Set for this test only; nullopt unsets.
    void set(const std::string& name, const std::optional<std::string>& value) {
        m_env.push_back(std::make_unique<ScopedEnv>(name, value));
    }

    // The engine runs start the build-time root's entry script, fixed when the runner was built.
    static bool engine_runs_use_the_standin() {
        const auto root = runner::build_time_platform_root();
        std::error_code ec;
        return root && std::filesystem::equivalent(*root, ULVO_STANDIN_PLATFORM, ec);
    }

    Answer call(const std::string& name, const Json& args) {
        return PendingCall(name, args, app, window).get();
    }

    std::vector<Json> calls() const { return recorded_calls(record); }

    void save_settings(const workspace::UlvoConfig& config) {
        ASSERT_TRUE(workspace::save_config(*app, config));
    }

  private:
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
    std::unique_ptr<ScopedWorkingDir> m_cwd;
};

// Events as one JSON array of [name, payload] pairs, for comparing whole sequences.
inline Json events_of(const RecordingWindow& window) {
    Json all = Json::array();
    for (const auto& [name, payload] : window.events())
        all.push_back(Json::array({name, payload}));
    return all;
}

} // namespace ulvo::test
