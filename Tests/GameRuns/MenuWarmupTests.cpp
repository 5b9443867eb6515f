// The menu's warm-up list (Classes/MenuWarmupList.inc) against what the menu's activation really
// compiles: the game's bundle is played by orvel-player, headless, with the warm-up off and the
// activation frame's compiled methods recorded (ORVEL_RECORD_MENU_COMPILES). The list must hold
// nearly all of them (else the activation still compiles them), and little else (else the boot
// screen compiles what the menu does not use). With ORVEL_WRITE_MENU_WARMUP=1 the test writes the
// recorded methods as the new list instead of comparing: the way the list is made. With the
// warm-up on, the activation compiles only what no entry names (wrappers), a few dozen methods.

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    const std::string kListPath = std::string(ORVEL_SOURCE_DIR) + "/Classes/MenuWarmupList.inc";

    std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            if (!line.empty() && line.rfind("//", 0) != 0)
                lines.push_back(line);
        return lines;
    }

    // What a recording says the activation compiled in all, entries or not; -1 when it does not.
    long CompiledInAll(const std::string& text)
    {
        const std::string mark = "// compiled ";
        return text.rfind(mark, 0) == 0 ? std::strtol(text.c_str() + mark.size(), nullptr, 10) : -1;
    }

    // The game played to its menu with the menu's activation recorded.
    std::string RecordActivation(const TemporaryFolder& work, bool warmup)
    {
        const std::string recordPath = work / "menu-compiles.txt";
        std::vector<std::pair<std::string, std::string>> environment = { { "XDG_DATA_HOME", work / "Home" },
            { "ORVEL_RECORD_MENU_COMPILES", recordPath } };
        if (!warmup)
            environment.emplace_back("ORVEL_MENU_WARMUP", "0");
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", ORVEL_GAME_BUNDLE, "--frames", "120" },
            environment);
        EXPECT_EQ(run.status, 0) << run.output << run.errors;
        const std::string text = ReadWholeFile(recordPath);
        EXPECT_FALSE(text.empty()) << "the menu's activation frame was not recorded\n" << run.output;
        return text;
    }

    // The list's entries: one quoted line each, in order.
    std::vector<std::string> ListEntries(const std::string& text)
    {
        std::vector<std::string> entries;
        for (const std::string& line : Lines(text))
        {
            const std::size_t open = line.find('"');
            const std::size_t close = line.rfind('"');
            if (open != std::string::npos && close > open)
                entries.push_back(line.substr(open + 1, close - open - 1));
        }
        return entries;
    }

    std::string ListText(const std::vector<std::string>& entries)
    {
        std::string text = "// The managed methods the menu's activation compiles, measured and written by the menu warm-up\n"
                           "// test (Tests/GameRuns/MenuWarmupTests.cpp, ORVEL_WRITE_MENU_WARMUP=1). One line each.\n";
        for (const std::string& entry : entries)
            text += "\"" + entry + "\",\n";
        return text;
    }

    std::vector<std::string> Missing(const std::vector<std::string>& wanted, const std::vector<std::string>& from)
    {
        const std::set<std::string> have(from.begin(), from.end());
        std::vector<std::string> missing;
        for (const std::string& line : wanted)
            if (have.count(line) == 0)
                missing.push_back(line);
        return missing;
    }

    std::string Joined(const std::vector<std::string>& lines, std::size_t most)
    {
        std::string text;
        for (std::size_t i = 0; i < lines.size() && i < most; ++i)
            text += "  " + lines[i] + "\n";
        return text;
    }

    TEST(MenuWarmup, TheListIsWhatTheMenusActivationCompiles)
    {
        TemporaryFolder work;
        const std::vector<std::string> recorded = Lines(RecordActivation(work, false));
        // The menu wakes hundreds of methods' worth of scripts: a short record means it was not seen.
        ASSERT_GT(recorded.size(), 100u) << "the menu's activation frame was not recorded";

        const char* write = std::getenv("ORVEL_WRITE_MENU_WARMUP");
        if (write != nullptr && std::string(write) == "1")
        {
            std::ofstream out(kListPath, std::ios::trunc);
            out << ListText(recorded);
            ASSERT_TRUE(out.good()) << kListPath;
            return;
        }

        const std::vector<std::string> list = ListEntries(ReadWholeFile(kListPath));
        // The activation's methods vary a little from run to run (what the frame's timing leads
        // the scripts to do); beyond a tenth either way the list is stale: rewrite it.
        const std::size_t allowed = recorded.size() / 10;
        const std::vector<std::string> notWarmed = Missing(recorded, list);
        const std::vector<std::string> notUsed = Missing(list, recorded);
        EXPECT_LE(notWarmed.size(), allowed) << notWarmed.size() << " of the " << recorded.size()
                                             << " methods the menu's activation compiles are not in the warm-up, such as:\n"
                                             << Joined(notWarmed, 20) << "rewrite the list with ORVEL_WRITE_MENU_WARMUP=1";
        EXPECT_LE(notUsed.size(), allowed) << notUsed.size() << " of the warm-up's " << list.size()
                                           << " methods are not compiled by the menu's activation, such as:\n"
                                           << Joined(notUsed, 20) << "rewrite the list with ORVEL_WRITE_MENU_WARMUP=1";
    }

    // With the warm-up on (the player's default), what the boot frames compiled is not compiled
    // again: the activation compiles the wrappers no entry names and what differs from run to
    // run, against the hundreds it compiles without the warm-up.
    TEST(MenuWarmup, TheMenusActivationCompilesAtMostAFewDozenMethodsWithTheWarmupOn)
    {
        TemporaryFolder work;
        const std::string text = RecordActivation(work, true);
        const long compiled = CompiledInAll(text);
        ASSERT_GE(compiled, 0) << text.substr(0, 200);
        EXPECT_LE(compiled, 40) << "the menu's activation still compiled " << compiled << " methods, such as:\n"
                                << Joined(Lines(text), 20);
    }
}
