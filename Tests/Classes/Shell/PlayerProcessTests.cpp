// orvel-player run as a child process on bundles written by code: its lines and exit codes for a
// clean run, for start failures and for refused switches, termination by signal, and captures.

#include "Tests/Classes/Shell/ShellTestBundle.h"
#include "TestPaths.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // The default of -1 also stands when fork fails or a signal kills the child, so a test that
    // expects 0 or 1 fails in those cases instead of passing by chance.
    struct PlayerRun
    {
        int status = -1; // exit status, or -1 when the player did not exit normally
        std::string output; // standard output and standard error, interleaved
    };

    // Runs the player with the arguments; with `signalOnceShown`, SIGTERM is sent once the output
    // shows that text (or after 60 s).
    PlayerRun RunPlayer(const std::vector<std::string>& arguments, const char* signalOnceShown = nullptr,
        const std::string& workingFolder = std::string())
    {
        PlayerRun run;
        // A folder of its own for each run keeps one run's output from being taken for another's
        // when a test starts the player twice.
        TemporaryFolder scratch;
        const std::string outputPath = scratch / "output.txt";
        // The child starts with a copy of the stdio buffers. Emptying them first means no
        // half-written test output is pending in that copy.
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        // With no child there is nothing to wait for: the caller gets status -1 and an empty
        // output.
        if (child < 0)
            return run;
        // Every path through this block ends in execv or _exit, so the test runner's own code goes
        // on in the parent alone. _exit also skips the exit handlers and static destructors
        // inherited from the parent.
        if (child == 0)
        {
            // The file is opened before the chdir below, so its path is resolved in the same
            // working folder as the parent's read. Both descriptors are duplicates of one open
            // file and share its offset, which makes the two streams interleave instead of
            // overwriting each other.
            const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            // Statuses 126 here and 127 after execv differ from the 0 and 1 the tests expect, so a
            // child that never became the player is not mistaken for a refusal.
            if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
                _exit(126);
            std::vector<char*> argv;
            static std::string program = ORVEL_PLAYER_PATH;
            argv.push_back(program.data());
            // execv takes pointers to mutable characters, hence the copies. The vector must not
            // grow once pointers into it are taken, and it has to live until execv.
            std::vector<std::string> copies = arguments;
            for (std::string& argument : copies)
                argv.push_back(argument.data());
            // execv finds the end of the list by this null pointer.
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only when execv fails, since a successful call does not return.
            _exit(127);
        }
        if (signalOnceShown)
        {
            // 600 waits of 100 ms make the 60 s. A timeout falls through to the kill as well, so
            // the waitpid below does not depend on the player ending by itself.
            for (int wait = 0; wait < 600 && ReadWholeFile(outputPath).find(signalOnceShown) == std::string::npos; ++wait)
                usleep(100000);
            // The short pause lets the player move on from printing the text before it is
            // interrupted.
            usleep(200000);
            // The child has not been waited for yet, so its process id cannot have been reused,
            // even if it has already ended.
            kill(child, SIGTERM);
        }
        int status = 0;
        // The wait blocks until the child is gone, and only then is the output complete enough to
        // read. A player killed by SIGTERM, rather than one that handles it and exits, fails
        // WIFEXITED and keeps -1.
        if (waitpid(child, &status, 0) == child && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        run.output = ReadWholeFile(outputPath);
        return run;
    }

    bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // The positions of the parts, in the order given; false when one is missing or out of order.
    bool InOrder(const std::string& text, const std::vector<std::string>& parts)
    {
        size_t at = 0;
        // Each search starts behind the previous match, so a part listed twice must occur twice.
        // For the text "ab" the parts "b", "a" fail: "b" is found at 1, the search for "a" starts
        // at 2 and finds nothing. An empty list is in order.
        for (const std::string& part : parts)
        {
            at = text.find(part, at);
            if (at == std::string::npos)
                return false;
            at += part.size();
        }
        return true;
    }

    // GoogleTest makes a new fixture object for each test, so each one starts with a folder that
    // exists but holds no bundle until the test calls WriteBundle.
    class PlayerProcess : public ::testing::Test
    {
    protected:
        TemporaryFolder bundle;
    };
}

TEST_F(PlayerProcess, PlaysAWrittenBundleForTheAskedFramesAndExitsZero)
{
    ASSERT_TRUE(ShellTest::WriteBundle(bundle.Path()));
    // The host does not take -batchmode itself; it passes such switches on to the engine, as the
    // engineArguments check in PlayerSwitchesTests.cpp shows.
    const PlayerRun run = RunPlayer({ "--bundle", bundle.Path(), "--frames", "120", "-batchmode" });
    EXPECT_EQ(run.status, 0) << run.output;
    // The order is the point here: launch, Mono path, graphics device, engine version,
    // termination, and the frame total last of all.
    EXPECT_TRUE(InOrder(run.output, { "-> applicationDidFinishLaunching()\n", "Mono path[0] = '" + bundle.Path() + "/Data/Managed'",
        "Creating OpenGLES2.0 graphics device\n", "Initialize engine version: 4.2.2f1", "-> applicationWillTerminate()\n",
        "orvel-player: 120 engine frames\n" }))
        << run.output;
    // The spelling has to match what the player prints. The failing runs below expect the same
    // text; changed here alone, this check would pass without checking anything.
    EXPECT_FALSE(Contains(run.output, "intialization failed")) << run.output;
}

// A whole number of 0 or more, a bundle folder that exists, switches the player knows: anything
// else is refused before launch, with the usage line.
TEST_F(PlayerProcess, RefusesBadSwitchesBeforeLaunch)
{
    // The folder is never created, so only its absence can cause the refusal.
    const std::string missing = bundle / "no-such-folder";
    const struct
    {
        // The reason is a fragment of the message, not the whole of it, so the wording around it
        // may change.
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        { { "--bundle", missing }, "no bundle folder" },
        { { "--bundle", bundle.Path(), "--frames", "-1" }, "--frames takes a whole number" },
        { { "--bundle", bundle.Path(), "--frames", "ten" }, "--frames takes a whole number" },
        { { "--bundle", bundle.Path(), "--frames", "" }, "--frames needs a value" },
        { { "--bundle", bundle.Path(), "--fast" }, "unknown switch '--fast'" },
        { { "--bundle", bundle.Path(), "stray" }, "unknown switch 'stray'" },
        { { "--bundle" }, "--bundle needs a value" },
        { { "--bundle", bundle.Path(), "--capture-frames", "2" }, "go together" },
        { { "--bundle", bundle.Path(), "--capture-dir", bundle.Path(), "--capture-frames", "0" }, "--capture-frames takes" },
    };
    for (const auto& c : cases)
    {
        const PlayerRun run = RunPlayer(c.arguments);
        EXPECT_EQ(run.status, 1) << c.reason;
        EXPECT_TRUE(Contains(run.output, c.reason)) << run.output;
        EXPECT_TRUE(Contains(run.output, "usage: orvel-player")) << run.output;
        // A failed engine start exits with 1 too, as WithoutMainDataTheEngineStartFails shows. The
        // missing launch line is what tells a refusal from such a failure, since the empty folder
        // is good enough to pass the folder check.
        EXPECT_FALSE(Contains(run.output, "applicationDidFinishLaunching")) << run.output;
    }
}

// --help and -h print the usage and the switches on standard output and exit 0, starting nothing.
TEST_F(PlayerProcess, HelpPrintsTheSwitchesAndExitsZero)
{
    for (const char* asked : { "--help", "-h" })
    {
        const PlayerRun run = RunPlayer({ asked });
        EXPECT_EQ(run.status, 0) << run.output;
        // The leading newline and two spaces tie each switch to the start of its own help line, so
        // its mention in the usage line does not count.
        EXPECT_TRUE(InOrder(run.output, { "usage: orvel-player", "\n  --bundle DIR ", "\n  --profile FILE ",
            "the device profile", "\n  --help, -h " })) << run.output;
        // With the colon and space this is the prefix of the player's own messages, which the
        // usage line does not contain.
        EXPECT_FALSE(Contains(run.output, "orvel-player: ")) << run.output;
        EXPECT_FALSE(Contains(run.output, "applicationDidFinishLaunching")) << run.output;
    }
}

TEST_F(PlayerProcess, WithoutMainDataTheEngineStartFails)
{
    // The folder exists, so the switches are accepted and launch begins; the failure comes later,
    // when the engine looks for its data.
    const PlayerRun run = RunPlayer({ "--bundle", bundle.Path(), "--frames", "5" });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(InOrder(run.output, { "-> applicationDidFinishLaunching()\n", "No mainData file was found",
        "\n   engine intialization failed\n" })) << run.output;
    // A run whose engine never started ends without the terminate callback.
    EXPECT_FALSE(Contains(run.output, "applicationWillTerminate")) << run.output;
}

TEST_F(PlayerProcess, ATruncatedMainDataFailsStartUp)
{
    ASSERT_TRUE(ShellTest::WriteBundle(bundle.Path()));
    const std::string mainData = bundle / "Data/mainData";
    std::ifstream in(mainData, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Stops the test if the file could not be read or is tiny, since half of nothing would no
    // longer be a file that begins well and breaks off.
    ASSERT_GT(bytes.size(), 64u);
    // The temporary stream is flushed and closed at the end of the statement, so the shortened
    // file is complete on disk before the player starts.
    std::ofstream(mainData, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    const PlayerRun run = RunPlayer({ "--bundle", bundle.Path(), "--frames", "5" });
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, "\n   engine intialization failed\n")) << run.output;
}

// OpenGL ES 1.1 is targeted: the shell makes an ES-CM 1.1 context and the ES 1.1 device draws the
// frames it presents.
TEST_F(PlayerProcess, TargetingOpenGLES11StartsTheES11DeviceAndRenders)
{
    // The callback changes the settings that go into the bundle. Bundles written without it start
    // the ES 2.0 device, as the other tests expect.
    ASSERT_TRUE(ShellTest::WriteBundle(bundle.Path(), [](PlayerSettings& settings) { settings.targetGlesGraphics = 0; }));
    TemporaryFolder captures;
    const PlayerRun run = RunPlayer({ "--bundle", bundle.Path(), "--frames", "5", "--capture-dir", captures.Path(),
        "--capture-frames", "3" });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, { "Version:  OpenGL ES-CM 1.1", "Creating OpenGLES1.x graphics device\n" })) << run.output;
    // Both devices write a creation line, so this rules out a run that started ES 1.x and then
    // went over to ES 2.0.
    EXPECT_FALSE(Contains(run.output, "Creating OpenGLES2.0 graphics device")) << run.output;
    std::ifstream png(captures / "frame3.png", std::ios::binary);
    EXPECT_TRUE(png.good()) << run.output;
}

TEST_F(PlayerProcess, TerminationSignalRunsTheTerminatePath)
{
    ASSERT_TRUE(ShellTest::WriteBundle(bundle.Path()));
    // The signal is held back until the engine version line shows, so it reaches a player whose
    // engine is starting or running and not one still reading its switches.
    const PlayerRun run = RunPlayer({ "--bundle", bundle.Path(), "--frames", "0", "--realtime" }, "Initialize engine version");
    // Status 0 means the player caught the signal and left by its normal exit; death by the signal
    // would give -1.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, { "Creating OpenGLES2.0 graphics device\n", "-> applicationWillTerminate()\n" })) << run.output;
}

TEST_F(PlayerProcess, CapturesThePresentedImageOfTheAskedFrames)
{
    ASSERT_TRUE(ShellTest::WriteBundle(bundle.Path()));
    TemporaryFolder captures;
    // Of the asked frames, 3 and 5 lie within the 6 played and 99 lies past the end, which does
    // not make the run fail.
    const PlayerRun run = RunPlayer({ "--bundle", bundle.Path(), "--frames", "6", "--capture-dir", captures.Path(),
        "--capture-frames", "3,5,99" });
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name : { "frame3.png", "frame5.png" })
    {
        std::ifstream png(captures / name, std::ios::binary);
        ASSERT_TRUE(png.good()) << name << "\n" << run.output;
        // A PNG starts with an 8-byte signature, then the length and type of the IHDR chunk, 4
        // bytes each, so width is at bytes 16 to 19 and height at 20 to 23. The zeros make a short
        // file fail the comparisons below instead of comparing leftover memory.
        unsigned char header[24] = {};
        png.read(reinterpret_cast<char*>(header), sizeof(header));
        // The first signature byte is not a letter, so the three letters are read from offset 1.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
        // The image header: the default device's 640 x 960 screen.
        const unsigned width = header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
        // PNG stores its numbers with the highest byte first: 960 is the bytes 0, 0, 3, 192, and 3
        // * 256 + 192 = 960.
        const unsigned height = header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
        EXPECT_EQ(width, 640u);
        EXPECT_EQ(height, 960u);
    }
    // Frame 4 was played but not asked for, and frame 99 was asked for but not played: neither
    // leaves a file.
    EXPECT_FALSE(std::ifstream(captures / "frame4.png").good());
    EXPECT_FALSE(std::ifstream(captures / "frame99.png").good());
}

// A capture folder named relative to the caller's working folder is written there; a capture
// that cannot be written (its name is taken by a folder) ends the run at that frame with exit 1.
TEST_F(PlayerProcess, CapturesGoToARelativeFolderAndAFailedCaptureFailsTheRun)
{
    ASSERT_TRUE(ShellTest::WriteBundle(bundle.Path()));
    TemporaryFolder caller;
    // The capture folder has to exist beforehand, since the switches are refused when it does not.
    ASSERT_EQ(mkdir((caller / "shots").c_str(), 0755), 0);
    // RunPlayer changes the folder in the child only, so the runner's own working folder stays as
    // it was. The nullptr means no signal is sent.
    const PlayerRun relative = RunPlayer({ "--bundle", bundle.Path(), "--frames", "4", "--capture-dir", "shots",
        "--capture-frames", "2" }, nullptr, caller.Path());
    EXPECT_EQ(relative.status, 0) << relative.output;
    EXPECT_TRUE(std::ifstream(caller / "shots/frame2.png").good()) << relative.output;
    EXPECT_FALSE(Contains(relative.output, "cannot write the capture")) << relative.output;

    // A folder in the file's place makes the write fail for any user, where permission bits would
    // not stop root.
    ASSERT_EQ(mkdir((caller / "shots/frame3.png").c_str(), 0755), 0);
    // Frame 10 is asked for as well, so that a run which merely skipped the failed capture and
    // went on would leave a file to be noticed.
    const PlayerRun failed = RunPlayer({ "--bundle", bundle.Path(), "--frames", "20", "--capture-dir", "shots",
        "--capture-frames", "3,10" }, nullptr, caller.Path());
    EXPECT_EQ(failed.status, 1) << failed.output;
    // The message names the full path although the switch said only "shots": the folder has been
    // resolved against the caller's working folder.
    EXPECT_TRUE(Contains(failed.output, "orvel-player: cannot write the capture " + caller.Path() + "/shots/frame3.png"))
        << failed.output;
    EXPECT_FALSE(std::ifstream(caller / "shots/frame10.png").good()) << "the run ended at the failed capture";
    EXPECT_FALSE(Contains(failed.output, "orvel-player: 20 engine frames")) << failed.output;
}

// A device profile that is not JSON is reported to the system log, and the built-in device plays.
TEST_F(PlayerProcess, ABadDeviceProfileFallsBackToTheBuiltInDevice)
{
    ASSERT_TRUE(ShellTest::WriteBundle(bundle.Path()));
    // The JSON breaks off inside an open array, so the file can be read but not parsed.
    const std::string profile = bundle.Write("broken-profile.json", "{ \"screens\": [ ");
    TemporaryFolder captures;
    // Frame 3 is also the last frame of the run, so its capture shows that the final frame is
    // still presented and written.
    const PlayerRun run = RunPlayer({ "--bundle", bundle.Path(), "--frames", "3", "--profile", profile, "--capture-dir",
        captures.Path(), "--capture-frames", "3" });
    // Unlike a bad switch or a bad input script, a bad profile does not change the exit status.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "orvel-player: 3 engine frames")) << run.output;
    EXPECT_TRUE(std::ifstream(captures / "frame3.png").good()) << run.output;
}

// A scripted run plays the same way every time; a script with a bad line is refused before launch.
TEST_F(PlayerProcess, PlaysAnInputScriptTheSameTwiceAndRefusesABadOne)
{
    ASSERT_TRUE(ShellTest::WriteBundle(bundle.Path()));
    const std::string script = bundle.Path() + "/walk.txt";
    {
        // The inner scope closes the stream, so the script is fully written before the player
        // reads it.
        std::ofstream out(script);
        out << "0.5 touch a began 40 240\n0.55 touch a moved 120 240\n0.6 touch a ended 200 240\n"
               "1.0 accel-ramp 0 -1 0 -1 0 0 0.5 60\n";
    }
    const PlayerRun first = RunPlayer({ "--bundle", bundle.Path(), "--frames", "90", "--input-script", script });
    const PlayerRun second = RunPlayer({ "--bundle", bundle.Path(), "--frames", "90", "--input-script", script });
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(Contains(first.output, "orvel-player: 90 engine frames\n")) << first.output;
    // The outputs are compared byte for byte, so nothing the player prints in such a run may vary
    // between runs, such as a clock time or a memory address.
    EXPECT_EQ(first.output, second.output);

    const std::string bad = bundle.Path() + "/bad.txt";
    {
        std::ofstream out(bad);
        out << "0 touch a began 1 1\n0.1 touch a ended 1 1\n0.2 touch a ended 1 1\n";
    }
    const PlayerRun refused = RunPlayer({ "--bundle", bundle.Path(), "--frames", "5", "--input-script", bad });
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_TRUE(Contains(refused.output, bad + ":3: finger \"a\" ended while not down")) << refused.output;
    EXPECT_FALSE(Contains(refused.output, "-> applicationDidFinishLaunching()")) << refused.output;

    // A folder is no script: refused as an unreadable file is.
    const PlayerRun folder = RunPlayer({ "--bundle", bundle.Path(), "--frames", "5", "--input-script", bundle.Path() });
    // On Linux a folder can often be opened for reading and only the read itself fails, so
    // checking the open alone could take it for an empty script.
    EXPECT_EQ(folder.status, 1) << folder.output;
    EXPECT_TRUE(Contains(folder.output, "Input script " + bundle.Path() + " cannot be read")) << folder.output;
    EXPECT_FALSE(Contains(folder.output, "-> applicationDidFinishLaunching()")) << folder.output;
}
