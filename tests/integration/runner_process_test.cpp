// The process layer with real children: argument vectors, environment, working directory,
// both kinds of run, exit by status or by signal, and start failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "common/files.hpp"
#include "common/process.hpp"
#include "support/temp_dir.hpp"

namespace ulvo {
namespace {

namespace fs = std::filesystem;

// A shell program with its own arguments: `sh -c PROGRAM sh ARGS...`.
ProcessRequest shell(std::string program, std::vector<std::string> args = {}) {
    // The second "sh" fills $0. Without it the first real argument would land there and be missing
    // from "$@".
    ProcessRequest request{"sh", {"-c", std::move(program), "sh"}, {}, std::nullopt, std::nullopt};
    request.args.insert(request.args.end(), args.begin(), args.end());
    return request;
}

// Holds the same exit, out and err as a collected run, so tests can check both kinds alike.
struct StreamedOutput {
    ProcessExit exit;
    std::string out;
    std::string err;
};

// Runs a streamed child to its end: start, read both outputs until they close, then wait. Waiting
// first could hang, because a child with a full pipe cannot exit until someone reads. A failure at
// any of the three steps is returned as the error.
Result<StreamedOutput> run_streamed(const ProcessRequest& request) {
    auto child = start_streamed(request);
    if (!child) return Error{child.error()};
    StreamedOutput output;
    // The output sink returns true to keep reading; the error sink has no say in that.
    auto read = read_outputs(*child, {8192,
                                      [&](std::string_view bytes) {
                                          output.out.append(bytes);
                                          return true;
                                      },
                                      [&](std::string_view bytes) { output.err.append(bytes); }});
    if (!read) return Error{read.error()};
    auto exit = child->wait();
    if (!exit) return Error{exit.error()};
    output.exit = *exit;
    return output;
}

TEST(Process, ArgumentsReachTheChildUnchangedAndOneEach) {
    // Each text breaks under a different mistake: splitting at spaces, a second shell expansion,
    // or dropping the empty argument.
    const std::vector<std::string> args = {"two words", "it's \"q\"", "$(echo no)", "line\nbreak",
                                           "",          "-n",         "한글"};
    // A for loop without a list walks the positional parameters. The brackets show where each
    // argument starts and ends, so an empty one still prints as [].
    const auto collected = run_collected(shell(R"(for a; do printf '[%s]' "$a"; done)", args));
    const auto streamed = run_streamed(shell(R"(for a; do printf '[%s]' "$a"; done)", args));
    const std::string expected = "[two words][it's \"q\"][$(echo no)][line\nbreak][][-n][한글]";
    ASSERT_TRUE(collected && streamed);
    EXPECT_EQ(collected->out, expected);
    EXPECT_EQ(streamed->out, expected);
}

TEST(Process, EnvironmentIsInheritedWithAdditionsInOrderAndEmptyValuesSet) {
    ::setenv("ULVO_TEST_INHERITED", "kept", 1);
    ::setenv("ULVO_TEST_HIDDEN", "old", 1);
    // The form ${NAME-unset}, without a colon, prints "unset" only for a missing variable, so an
    // empty value can be told from an absent one.
    ProcessRequest request =
        shell(R"(printf '%s|%s|%s|%s' "$ULVO_TEST_INHERITED" "${ULVO_TEST_HIDDEN-unset}" )"
              R"("${ULVO_TEST_EMPTY-unset}" "$ULVO_TEST_TWICE")");
    request.env = {{"ULVO_TEST_HIDDEN", ""},
                   {"ULVO_TEST_EMPTY", ""},
                   {"ULVO_TEST_TWICE", "1"},
                   {"ULVO_TEST_TWICE", "2"}};
    // Read by field: the inherited value is kept, the old value is replaced by an empty one, the
    // new empty variable exists, and the later of two settings wins, giving 2.
    EXPECT_EQ(run_collected(request)->out, "kept|||2");
    EXPECT_EQ(run_streamed(request)->out, "kept|||2");
}

TEST(Process, RunsInTheGivenWorkingDirectoryOrTheApplicationsOwn) {
    test::TempDir dir;
    // With -P the shell prints the directory with symbolic links resolved, so the temporary
    // directory is compared in its canonical form.
    ProcessRequest request = shell("pwd -P");
    EXPECT_EQ(run_streamed(request)->out, fs::current_path().string() + "\n");
    request.working_directory = dir.path();
    EXPECT_EQ(run_streamed(request)->out, fs::canonical(dir.path()).string() + "\n");
    // A relative directory is resolved against the application's own, so ".." means the parent of
    // the current path.
    request.working_directory = "..";
    EXPECT_EQ(run_collected(request)->out, fs::current_path().parent_path().string() + "\n");
}

TEST(Process, TellsAnExitStatusFromAnEndBySignal) {
    // Both kinds of run must report an ending in the same way, so every check is made once for
    // each.
    for (const bool streamed : {false, true}) {
        const auto run = [&](const char* program) {
            return streamed ? run_streamed(shell(program))->exit
                            : run_collected(shell(program))->exit;
        };
        const ProcessExit ok = run("exit 0");
        EXPECT_TRUE(ok.exited && ok.status == 0 && ok.success());
        const ProcessExit three = run("exit 3");
        EXPECT_TRUE(three.exited && three.status == 3 && !three.success());
        // $$ is the shell's own process id and signal 9 cannot be caught, so the shell ends
        // without an exit status.
        const ProcessExit killed = run("kill -9 $$");
        // An end by signal is kept apart from the status: exited is false and the number is in
        // signal, not folded into a status such as 137.
        EXPECT_FALSE(killed.exited);
        EXPECT_EQ(killed.signal, 9);
        EXPECT_FALSE(killed.success());
    }
}

TEST(Process, StartFailuresGiveTheSystemsTextNamingAMissingProgram) {
    const std::string not_found = os_error_text(ENOENT);
    test::TempDir dir;
    const fs::path not_executable = dir.path() / "plain.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // runs. A file created this way has no execute permission, which leads to the EACCES case
    // below.
    std::ofstream(not_executable) << "echo never\n";
    struct Case {
        const char* name;
        ProcessRequest request;
        std::string error;
    };
    // A bare name is searched for on PATH, while a name with a slash is used as given. In both
    // cases the message starts with the program exactly as requested.
    const Case cases[] = {
        {"missing program on PATH",
         {"ulvo-no-such-program", {}, {}, std::nullopt, std::nullopt},
         "ulvo-no-such-program: " + not_found},
        {"missing program by path",
         {"/no/such/python3.12", {}, {}, dir.path(), std::nullopt},
         "/no/such/python3.12: " + not_found},
        {"program that is not executable",
         {not_executable.string(), {}, {}, std::nullopt, std::nullopt},
         not_executable.string() + ": " + os_error_text(EACCES)},
        // The directory is what failed, not the program: the system's text alone.
        {"missing working directory",
         {"sh", {"-c", "true"}, {}, fs::path("/no/such/directory"), std::nullopt},
         not_found},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_collected(c.request).error(), c.error);
        // A streamed start must report the failure itself; it may not hand back a child that fails
        // only when read or waited for.
        EXPECT_EQ(start_streamed(c.request).error(), c.error);
    }

    // A NUL cannot be handed to the system; nothing is started with a shortened text.
    ProcessRequest nul = shell("true", {std::string("a\0b", 3)});
    // The text was built with an explicit length of 3, so it really contains the NUL and the "b"
    // after it.
    EXPECT_EQ(run_collected(nul).error(), "nul byte found in provided data");
    EXPECT_EQ(start_streamed(nul).error(), "nul byte found in provided data");
}

TEST(Process, BothPipesAreDrainedSoAChildFillingStandardErrorStillEnds) {
    // 1 MiB to standard error before anything reaches standard output.
    const char* program = "head -c 1048576 /dev/zero >&2; echo done";
    // If standard output were read to its end first, the child would block on the full error pipe
    // and never reach echo, leaving both sides waiting.
    const auto streamed = run_streamed(shell(program));
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->out, "done\n");
    EXPECT_EQ(streamed->err.size(), 1048576u);
    const auto collected = run_collected(shell(program));
    EXPECT_EQ(collected->out, "done\n");
    EXPECT_EQ(collected->err.size(), 1048576u);
}

TEST(Process, CollectedRunsGetTheirInputAndStreamedRunsShareTheApplicationsInput) {
    ProcessRequest cat{"cat", {}, {}, std::nullopt, std::string("given text")};
    // cat ends only at end of file, so the run has to close the child's input after writing the
    // text.
    EXPECT_EQ(run_collected(cat)->out, "given text");
    cat.input = std::nullopt;
    // With no input given, a collected child sees an immediate end of file and does not read from
    // the application's standard input.
    EXPECT_EQ(run_collected(cat)->out, "");

    // Our standard input becomes a pipe holding "ours" for the streamed child.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Four bytes fit in the pipe, so the write cannot block although nobody reads yet. The write
    // end is closed next, or cat would never see the end.
    ASSERT_EQ(::write(fds[1], "ours", 4), 4);
    ::close(fds[1]);
    // Keeps the original standard input open under another number, so that it can be put back
    // after the run.
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
    // This returns only after the child has ended, so restoring standard input afterwards cannot
    // disturb it.
    const auto streamed = run_streamed(cat);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_EQ(streamed->out, "ours");
}

TEST(Process, AChildThatIgnoresItsInputDoesNotTakeTheApplicationDown) {
    // More input than a pipe holds, to a child that never reads it: our write meets a closed pipe.
    ProcessRequest request = shell("exit 4");
    request.input = std::string(1 << 20, 'x');
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the whole process;
    // the test can only go on if the run prevents that.
    const auto run = run_collected(request);
    ASSERT_TRUE(run);
    // The unfinished write is not an error of the run: the child's own status, 4, is still
    // reported.
    EXPECT_EQ(run->exit.status, 4);
}

TEST(Process, ASinkCanStopTheReadingEarly) {
    // The pause keeps the two lines apart, so the first chunk holds only "first".
    auto child = start_streamed(shell("echo first; sleep 1; echo second"));
    ASSERT_TRUE(child);
    std::string seen;
    // The sink returns false on its first call, which ends the reading before the second line. No
    // error sink is passed, as this child writes nothing there.
    const auto read = read_outputs(*child, {8192,
                                            [&](std::string_view bytes) {
                                                seen.append(bytes);
                                                return false;
                                            },
                                            nullptr});
    // Stopping early counts as success, not as a read error.
    EXPECT_TRUE(read);
    EXPECT_EQ(seen, "first\n");
    // After the stop neither output is held any longer, including the error pipe the sink had
    // nothing to do with.
    EXPECT_FALSE(child->out());
    EXPECT_FALSE(child->err());
    // Dropping the handle does not wait; the child ends on its closed pipe and is reaped.
}

} // namespace
} // namespace ulvo
