// The game's player data in the real player over a builder-made bundle: a script changes and
// flushes the player data every frame, and the run is killed at a random moment twenty times
// (a kill may land inside a save). Every restart must open a whole document holding a value the
// killed run saved, and the run counter kept in it must go on. A second bundle quits through the
// game root's own quit: what was stored before is saved once, and a script asking the root for a
// service while the scene is torn down builds no new root.

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    std::string SaveEveryFrameScene()
    {
        nlohmann::json level = { { "name", "Levels/Saving.level" },
            { "gameObjects", { { { "path", "Saver" }, { "components", { { { "script", "SaveEveryFrame" } } } } } } } };
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-GameProbes.dll" };
        scene["levels"] = nlohmann::json::array({ std::move(level) });
        return scene.dump();
    }

    std::string QuitScene(bool byRequest)
    {
        nlohmann::json scene = nlohmann::json::parse(SaveEveryFrameScene());
        scene["levels"] = { { { "name", "Levels/Quit.level" },
            { "gameObjects", { { { "path", "Probe" },
                { "components", { { { "script", "QuitProbe" }, { "fields", { { "byRequest", byRequest } } } } } } } } } } };
        return scene.dump();
    }

    std::vector<std::string> ProbeLines(const std::string& output)
    {
        std::vector<std::string> lines;
        const std::string prefix = "quit probe: ";
        for (std::size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1))
            lines.push_back(output.substr(at + prefix.size(), output.find('\n', at) - at - prefix.size()));
        return lines;
    }

    // Starts the player on the bundle with its streams in files of `logs`; the child's id.
    pid_t StartPlayer(const std::string& bundle, const std::string& home, const std::string& logs, const char* frames)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            const int out = open((logs + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open((logs + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
                _exit(126);
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            execl(ORVEL_PLAYER_PATH, ORVEL_PLAYER_PATH, "--bundle", bundle.c_str(), "--frames", frames, static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }

    // Waits until the file holds the text, or the child ended, or 30 seconds passed.
    bool WaitForText(const std::string& path, const std::string& text, pid_t child)
    {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        {
            if (ReadWholeFile(path).find(text) != std::string::npos)
                return true;
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // "opened: run=R balance=B whole=yes", with B a value run R saved (R * 100000 + its frame).
    void ExpectWholeOpening(const std::string& verdict, int previousRun)
    {
        const std::string prefix = "opened: run=" + std::to_string(previousRun) + " balance=";
        ASSERT_EQ(verdict.rfind(prefix, 0), 0u) << verdict;
        const std::size_t space = verdict.find(' ', prefix.size());
        ASSERT_NE(space, std::string::npos) << verdict;
        const long balance = std::stol(verdict.substr(prefix.size(), space - prefix.size()));
        EXPECT_EQ(balance / 100000, previousRun) << verdict;
        EXPECT_GE(balance % 100000, 1) << verdict;
        EXPECT_EQ(verdict.substr(space), " whole=yes") << verdict;
    }
}

TEST(PlayerDataRuns, EveryRestartAfterAKillOpensAWholeDocument)
{
    TemporaryFolder folder;
    const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
        ORVEL_SCENE_SCRIPTS_DIR, folder.Write("saving.json", SaveEveryFrameScene()), folder / "Bundle" });
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    const std::string home = folder / "Home";
    const std::string documents = home + "/orvel-player/Documents";

    std::mt19937 random(64);
    std::uniform_int_distribution<int> pause(0, 40);
    for (int run = 1; run <= 20; ++run)
    {
        const std::string logs = folder / ("run-" + std::to_string(run));
        const pid_t child = StartPlayer(folder / "Bundle", home, logs, "1000000");
        ASSERT_GT(child, 0);
        // Once this run saved for the first time, kill it at a random moment of its saving.
        const bool saving = WaitForText(documents + "/profile", "run<:>r" + std::to_string(run) + "<:>", child);
        if (saving)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_TRUE(saving) << "run " << run << " never saved:\n" << ReadWholeFile(logs + ".out") << ReadWholeFile(logs + ".err");
        const std::string verdict = ReadWholeFile(documents + "/verdict-" + std::to_string(run) + ".txt");
        if (run == 1)
            EXPECT_EQ(verdict, "opened: run=0 balance=0 whole=yes");
        else
            ExpectWholeOpening(verdict, run - 1);
    }

    const ChildRun last = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Bundle", "--frames", "5" }, { { "XDG_DATA_HOME", home } });
    EXPECT_EQ(last.status, 0) << last.output << last.errors;
    ExpectWholeOpening(ReadWholeFile(documents + "/verdict-21.txt"), 20);
}

// Both ways out: the root's own quit, and the quit request the quit dialog sets, which the root
// acts on within a frame. Either saves what was stored before once (a second run reads 7 more),
// and the root torn down before the probe is not built again when the probe asks for a service.
TEST(GameRootQuitRun, BothQuitPathsSaveOnceAndTheShutdownBuildsNoNewRoot)
{
    for (const bool byRequest : { false, true })
    {
        TemporaryFolder folder;
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_SCENE_SCRIPTS_DIR, folder.Write("quit.json", QuitScene(byRequest)), folder / "Bundle" });
        ASSERT_EQ(built.status, 0) << built.output << built.errors;
        for (const char* stored : { "none", "7" })
        {
            const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Bundle", "--frames", "100" },
                { { "XDG_DATA_HOME", folder / "Home" } });
            ASSERT_EQ(run.status, 0) << run.output << run.errors;
            const std::string printed = run.output + run.errors;
            const std::vector<std::string> expected = { std::string("stored before ") + stored, "quitting", "quit message, root alive",
                "destroyed, root gone, roots after asking 0" };
            EXPECT_EQ(expected, ProbeLines(printed)) << "by request " << byRequest << "\n" << printed;
            // The request is acted on in the frame's root update, which may come before or after
            // the probe's: the run ends in the probe's quitting frame or the next.
            const bool ended = printed.find("orvel-player: 5 engine frames") != std::string::npos
                || (byRequest && printed.find("orvel-player: 6 engine frames") != std::string::npos);
            EXPECT_TRUE(ended) << "the quit ends the run\n" << printed;
        }
    }
}
#endif
