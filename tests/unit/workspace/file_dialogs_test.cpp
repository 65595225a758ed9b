// The open and save dialog commands over the Dialogs port.
#include <gtest/gtest.h>

#include <functional>

#include "support/fake_app.hpp"
#include "workspace/file_dialogs.hpp"

namespace ulvo::workspace {
namespace {

using Answer = Result<std::optional<std::string>>;

// The fake hands out its answers in the order they were pushed and records each request, so
// answers and requests can be matched by position.
TEST(FileDialogs, EachDialogAsksWithItsOwnTitleAndKind) {
    test::FakeApp app{std::nullopt};
    app.scripted_dialogs().push(std::optional<std::string>{"/home/u/a.txt"});
    app.scripted_dialogs().push(std::optional<std::string>{"/home/u/보고서.md"});

    EXPECT_EQ(open_file_dialog(app).value(), "/home/u/a.txt");
    EXPECT_EQ(save_file_dialog(app, "보고서.md").value(), "/home/u/보고서.md");

    const auto requests = app.scripted_dialogs().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, FileDialogRequest::Kind::open_file);
    EXPECT_EQ(requests[0].title, "파일 선택");
    EXPECT_EQ(requests[1].kind, FileDialogRequest::Kind::save_file);
    EXPECT_EQ(requests[1].title, "파일 저장 위치 선택");
    EXPECT_EQ(requests[1].suggested_name, "보고서.md");
}

TEST(FileDialogs, CancelAndPortFailure) {
    // Wrapping both dialogs in one function type lets them share the same three checks; the saving
    // one only needs a fixed file name.
    const std::function<Answer(AppHandle&)> dialogs[] = {
        [](AppHandle& app) { return open_file_dialog(app); },
        [](AppHandle& app) { return save_file_dialog(app, "x.txt"); },
    };
    for (const auto& ask : dialogs) {
        // A new app for each dialog, so no answers are left over from the previous one.
        test::FakeApp app{std::nullopt};
        app.scripted_dialogs().push(std::optional<std::string>{});
        app.scripted_dialogs().push(Error{"receiving on a closed channel"});
        app.scripted_dialogs().push(std::optional<std::string>{"/tmp/bad\xFF"});

        const auto cancelled = ask(app);
        // Cancelling is a success without a path, which callers must tell apart from an error.
        ASSERT_TRUE(cancelled);
        EXPECT_FALSE(cancelled->has_value());

        const auto failed = ask(app);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), "채널 오류: receiving on a closed channel");

        // The byte FF is not valid UTF-8 and comes back as EF BF BD, the encoding of the
        // replacement character U+FFFD.
        EXPECT_EQ(ask(app).value(), "/tmp/bad\xEF\xBF\xBD");
    }
}

} // namespace
} // namespace ulvo::workspace
