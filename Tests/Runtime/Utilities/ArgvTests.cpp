/*
 * Feeds argument lists to the command-line parser and queries the result through free functions.
 * The parsed line is shared by the whole process, so a scoped CommandLine object sets it and its
 * destructor replaces it with an empty one, keeping tests independent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/Argv.h"

namespace
{
// Parses an argument list for one test and leaves an empty command line behind.
struct CommandLine
{
    explicit CommandLine(std::vector<const char*> arguments) : args(std::move(arguments))
    {
        // Reads the member, because the parameter has already been moved from.
        ParseCommandLine(int(args.size()), args.data());
    }
    ~CommandLine() { ParseCommandLine(0, nullptr); }
    std::vector<const char*> args;
};

TEST(Argv, SwitchesMatchIgnoringCaseAndCollectTheirValues)
{
    CommandLine line({"player", "-logFile", "out.txt", "more.txt", "-BatchMode", "-quality", "-x"});
    // Values run up to the next switch, so this one collects two and "-quality", followed directly
    // by "-x", collects none.
    const std::vector<EngineString> values = GetCommandLineArgumentValues("logfile");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], "out.txt");
    EXPECT_EQ(values[1], "more.txt");
    EXPECT_EQ(GetCommandLineArgumentValue("LOGFILE"), "out.txt");
    EXPECT_TRUE(GetCommandLineArgumentValues("quality").empty()); // followed by another switch
    EXPECT_EQ(GetCommandLineArgumentValue("absent"), "");
    EXPECT_TRUE(HasCommandLineArgument("x"));
    EXPECT_FALSE(HasCommandLineArgument("player"));
    EXPECT_TRUE(IsBatchmode());
    EXPECT_FALSE(IsAutomated());
    EXPECT_FALSE(IsInteractiveSession());
}

TEST(Argv, SessionIsInteractiveWithoutTheSwitches)
{
    {
        // Neither spelling counts: one lacks the dash and the other has two.
        CommandLine line({"player", "batchmode", "--automated"});
        EXPECT_FALSE(IsBatchmode());
        EXPECT_FALSE(IsAutomated());
        EXPECT_TRUE(IsInteractiveSession());
    }
    {
        CommandLine line({"player", "-AUTOMATED"});
        EXPECT_TRUE(IsAutomated());
        EXPECT_FALSE(IsInteractiveSession());
    }
    // Both scoped lines are gone, and an empty command line counts as interactive.
    EXPECT_TRUE(IsInteractiveSession());
}
} // namespace
