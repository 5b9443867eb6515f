// The player's switches (Classes/PlayerSwitches.cpp): the invocations the host accepts, README's
// table against the switch table, and --help.

#include "Classes/PlayerHost.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Runs the player's argument parser inside the test process and checks the options it fills or the
// error it gives, without starting a player. ParsePlayerHostArguments gets the argument count, the
// arguments with the program name first, and the bundle folder to use when --bundle is absent.
// Temporary folders serve as bundles, as the parser accepts a folder that is empty. The table from
// PlayerSwitches() is the reference for the README rows, the usage and the help, so a change to a
// switch has to reach the README too.
TEST(PlayerHostSwitches, AcceptedInvocations)
{
    TemporaryFolder bundle;
    PlayerHostOptions options;
    std::string error;
    const char* engineSwitches[] = { "orvel-player", "--bundle", bundle.Path().c_str(), "-batchmode", "-device-profile", "p.json",
        "--frames", "0", "--realtime" };
    ASSERT_TRUE(ParsePlayerHostArguments(9, engineSwitches, "/nowhere", options, error)) << error;
    EXPECT_EQ(options.bundle, bundle.Path());
    EXPECT_EQ(options.frames, 0);
    EXPECT_TRUE(options.realtime);
    EXPECT_EQ(options.engineArguments, (std::vector<std::string>{ "orvel-player", "-batchmode", "-device-profile", "p.json" }));

    const char* none[] = { "orvel-player" };
    ASSERT_TRUE(ParsePlayerHostArguments(1, none, bundle.Path(), options, error)) << error;
    EXPECT_EQ(options.bundle, bundle.Path());
    EXPECT_EQ(options.frames, 300);
    EXPECT_FALSE(options.realtime);

    const char* missingDefault[] = { "orvel-player" };
    EXPECT_FALSE(ParsePlayerHostArguments(1, missingDefault, bundle / "DefaultBundle", options, error));
    EXPECT_NE(error.find("default bundle"), std::string::npos) << error;

    // A bundle relative to the working folder is kept as an absolute path.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    ASSERT_EQ(chdir(bundle.Path().c_str()), 0);
    const char* relative[] = { "orvel-player", "--bundle", "." };
    const bool parsed = ParsePlayerHostArguments(3, relative, "/nowhere", options, error);
    ASSERT_EQ(chdir(here), 0);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(options.bundle, bundle.Path() + "/.");
}

// README's table of switches is the host's table: the same switches, in the same order, with the
// same argument names and help lines.
TEST(PlayerHostSwitches, ReadmeTableIsTheSwitchTable)
{
    // The source folder is a string literal set at build time and joined to the file name by the
    // compiler, so the test works from any working folder.
    std::ifstream readme(ORVEL_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme.good());
    std::vector<std::string> documented;
    std::string line;
    bool inSection = false;
    while (std::getline(readme, line))
    {
        // rfind with position 0 can match only at the start, so it is a prefix test. Every "## "
        // heading switches the section on or off, while a "### " heading does not match and leaves
        // it as it is. The table's title and separator rows do not begin with a backquoted cell
        // and are passed over.
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## The player's switches";
        else if (inSection && line.rfind("| `", 0) == 0)
            documented.push_back(line);
    }
    std::vector<std::string> described;
    for (const PlayerSwitch& entry : PlayerSwitches())
    {
        // A row is rebuilt as the README writes it. The name --bundle with the argument DIR gives
        // a first cell of `--bundle DIR`, and --help with the alias -h gives `--help`, `-h`; the
        // help text fills the second cell.
        std::string row = std::string("| `") + entry.name + (entry.argument ? std::string(" ") + entry.argument : "") + "`";
        if (entry.alias)
            row += std::string(", `") + entry.alias + "`";
        described.push_back(row + " | " + entry.help + " |");
    }
    // Comparing the whole lists catches a missing row, an extra one and a changed order alike. If
    // the README's section heading is renamed, no rows are collected and this fails too.
    EXPECT_EQ(documented, described);
}

// --help and -h ask for the help and nothing else: no bundle is needed, the switches after them
// are not looked at. The usage names every switch, the help gives each its own line.
TEST(PlayerHostSwitches, HelpNeedsNothingElseAndListsEverySwitch)
{
    TemporaryFolder scratch;
    const std::string missing = scratch / "no-such-bundle";
    // The missing folder is also passed as the default bundle, so none of these cases has a usable
    // one. The third names it before --help and must still be accepted, so the check for the
    // folder has to wait until the switches have been read.
    const std::vector<std::vector<const char*>> cases = {
        { "orvel-player", "--help" },
        { "orvel-player", "-h" },
        { "orvel-player", "--bundle", missing.c_str(), "--help" },
        { "orvel-player", "-h", "--no-such-switch" },
    };
    for (const auto& arguments : cases)
    {
        PlayerHostOptions options;
        std::string error;
        EXPECT_TRUE(ParsePlayerHostArguments(static_cast<int>(arguments.size()), arguments.data(), missing, options, error))
            << error;
        EXPECT_TRUE(options.help) << arguments.back();
    }
    PlayerHostOptions options;
    std::string error;
    // Values are checked as they are met, from left to right: the bad number comes before --help,
    // so it is refused before the help is seen.
    const char* before[] = { "orvel-player", "--frames", "ten", "--help" };
    EXPECT_FALSE(ParsePlayerHostArguments(4, before, missing, options, error));
    EXPECT_FALSE(options.help);

    const std::string usage = PlayerUsage();
    const std::string help = PlayerHelp();
    EXPECT_EQ(usage.rfind("usage: orvel-player", 0), 0u) << usage;
    // The help begins with the very text of the usage, so the two cannot drift apart.
    EXPECT_EQ(help.rfind(usage, 0), 0u) << help;
    std::istringstream lines(help);
    std::string line;
    std::vector<std::string> helpLines;
    while (std::getline(lines, line))
        helpLines.push_back(line);
    for (const PlayerSwitch& entry : PlayerSwitches())
    {
        // For --bundle with the argument DIR this is "--bundle DIR", looked for as "[--bundle
        // DIR]" in the usage.
        const std::string named = std::string(entry.name) + (entry.argument ? std::string(" ") + entry.argument : "");
        EXPECT_NE(usage.find("[" + named + "]"), std::string::npos) << named;
        int linesForIt = 0;
        // The space or comma after the name matters: without it the search for --window would also
        // count the line of --window-scale.
        for (const std::string& text : helpLines)
            if (text.rfind("  " + named + (entry.alias ? ", " : " "), 0) == 0)
                ++linesForIt;
        EXPECT_EQ(linesForIt, 1) << named << "\n" << help;
    }
}

// Every switch that takes a value, at the edges of what it takes: the last value accepted, the
// first refused past it, and the forms beside them; then the switches that only go together or
// exclude each other. An accepted value is the one the options hold.
TEST(PlayerHostSwitches, EachValueIsTakenUpToItsBoundsAndRefusedPastThem)
{
    TemporaryFolder bundle;
    const std::string dir = bundle.Path();
    const std::string noDir = bundle / "none";
    // These are beginnings of messages shared by several rows; the check below compares only the
    // start, so a message may go on after them.
    const std::string frames = "--frames takes a whole number of 0 or more";
    const std::string scale = "--window-scale takes a number above 0 and at most 16";
    const std::string list = "--capture-frames takes frame numbers from 1";
    // One row of the table: what is added to the command line, and either the refusal expected or
    // a check of the accepted options.
    struct Case
    {
        std::vector<std::string> arguments;
        std::string refusal; // empty: accepted
        // Null in the refused rows, where there are no options worth looking at.
        std::function<bool(const PlayerHostOptions&)> holds = nullptr;
    };
    // 9223372036854775807 is the largest 64-bit signed integer, so the next number must be refused
    // and not wrapped or cut to the limit. 16.0001 is still distinct from 16 as a float.
    // Comparisons with "nan" are false, so a test for "0 or less, or above 16" alone would let it
    // through. The list "60,1,60" ends up as the set 1 and 60: repeats fold together and order
    // does not matter, but an empty entry such as in "1,,2" is refused.
    const Case cases[] = {
        { { "--frames", "0" }, "", [](const PlayerHostOptions& o) { return o.frames == 0; } },
        { { "--frames", "1" }, "", [](const PlayerHostOptions& o) { return o.frames == 1; } },
        { { "--frames", "9223372036854775807" }, "", [](const PlayerHostOptions& o) { return o.frames == INT64_MAX; } },
        { { "--frames", "9223372036854775808" }, frames },
        { { "--frames", "-1" }, frames },
        { { "--frames", "+1" }, frames },
        { { "--frames", "1.0" }, frames },
        { { "--frames", " 1" }, frames },
        { { "--frames" }, "--frames needs a value" },
        { { "--frames", "" }, "--frames needs a value" },
        { { "--window-scale", "16" }, "", [](const PlayerHostOptions& o) { return o.windowScale == 16.0f; } },
        { { "--window-scale", "16.0001" }, scale },
        { { "--window-scale", "17" }, scale },
        { { "--window-scale", "0.001" }, "", [](const PlayerHostOptions& o) { return o.windowScale == 0.001f; } },
        { { "--window-scale", "0" }, scale },
        { { "--window-scale", "-0.5" }, scale },
        { { "--window-scale", "nan" }, scale },
        { { "--window-scale", "inf" }, scale },
        { { "--window-scale", "2x" }, scale },
        { { "--window-scale", "" }, "--window-scale needs a value" },
        { { "--capture-dir", dir, "--capture-frames", "1" }, "",
            [](const PlayerHostOptions& o) { return o.captureFrames == std::set<long long>{ 1 }; } },
        { { "--capture-dir", dir, "--capture-frames", "60,1,60" }, "",
            [](const PlayerHostOptions& o) { return o.captureFrames == std::set<long long>{ 1, 60 }; } },
        { { "--capture-dir", dir, "--capture-frames", "0" }, list },
        { { "--capture-dir", dir, "--capture-frames", "1,0" }, list },
        { { "--capture-dir", dir, "--capture-frames", "1,,2" }, list },
        { { "--capture-dir", dir, "--capture-frames", ",1" }, list },
        { { "--capture-dir", dir, "--capture-frames", "1," }, list },
        { { "--capture-dir", dir, "--capture-frames", "-1" }, list },
        { { "--capture-frames", "1" }, "--capture-dir and --capture-frames go together" },
        { { "--capture-dir", dir }, "--capture-dir and --capture-frames go together" },
        { { "--capture-dir", noDir, "--capture-frames", "1" }, "no capture folder " + noDir },
        { { "--window", "--headless" }, "--window and --headless exclude each other" },
        { { "--window" }, "", [](const PlayerHostOptions& o) { return o.window; } },
        { { "--headless" }, "", [](const PlayerHostOptions& o) { return !o.window; } },
        { { "--bundle", noDir }, "no bundle folder " + noDir },
        { { "--no-such-switch" }, "unknown switch '--no-such-switch'" },
    };
    for (const Case& c : cases)
    {
        // Each row starts from a bundle that exists, so a refusal comes from the row itself. The
        // row with its own --bundle gives the switch twice, and its expected refusal shows that
        // the later folder counts.
        std::vector<const char*> arguments = { "orvel-player", "--bundle", dir.c_str() };
        std::string named;
        for (const std::string& argument : c.arguments)
        {
            // The pointers lead into the strings of the table, which outlives the call.
            arguments.push_back(argument.c_str());
            // The quotes make an empty or blank value visible in a failure message: '--frames' ''.
            named += " '" + argument + "'";
        }
        PlayerHostOptions options;
        std::string error;
        const bool accepted = ParsePlayerHostArguments(static_cast<int>(arguments.size()), arguments.data(), "/nowhere",
            options, error);
        if (c.refusal.empty())
        {
            EXPECT_TRUE(accepted) << named << ": " << error;
            // Calling an empty std::function throws, and the options of a refused parse prove
            // nothing, so both conditions come first.
            if (accepted && c.holds)
            {
                EXPECT_TRUE(c.holds(options)) << named;
            }
        }
        else
        {
            EXPECT_FALSE(accepted) << named;
            EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << named << ": " << error;
        }
    }
}
