#pragma once
// The game's built bundle with files damaged (cut short, a byte changed), played by orvel-player
// headless in child processes: what a player must survive when its bundle is not what the
// builder wrote. Each damaged bundle is a folder of links to the built bundle's files, except the
// damaged ones, which are changed copies, so a run costs the damaged files' bytes only. Runs go
// several at a time (RunChildPrograms).

#include "TestPaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

// What the player prints when its start fails, whichever step failed ("   mono intialization
// failed", "   engine intialization failed", "   gfx intialization failed"); the process then
// exits 1.
constexpr const char* kStartFailureLine = " intialization failed\n";

struct BundleDamage
{
    std::string label;                                    // how a failure names the case
    std::vector<std::string> files;                       // relative to the bundle folder
    std::function<void(std::string& bytes)> change;       // applied to each file's bytes
    std::vector<std::string> removed = {};                // left out of the damaged bundle
};

struct DamagedBundleRun
{
    std::string label;
    int status = -1;      // -1: the player did not exit by itself (a crash)
    std::string printed;  // standard output, then standard error
};

// Every file below the built bundle, relative to it, in a stable order.
inline std::vector<std::string> BuiltBundleFiles(const std::string& bundle = ORVEL_GAME_BUNDLE)
{
    // The names below the folder as they stand (links are not resolved: the system fonts are links).
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle))
        if (!std::filesystem::is_directory(entry.path()))
            files.push_back(entry.path().string().substr(bundle.size() + 1));
    std::sort(files.begin(), files.end());
    return files;
}

// The bundle at `bundle`, linked into `folder` with the damage done to its files.
inline bool MakeDamagedBundle(const std::string& folder, const BundleDamage& damage, const std::string& bundle = ORVEL_GAME_BUNDLE)
{
    namespace fs = std::filesystem;
    for (const std::string& file : BuiltBundleFiles(bundle))
    {
        // Only ever below `folder`: a name that climbs out of it is refused, never written to.
        const fs::path relative(file);
        if (file.empty() || relative.is_absolute()
            || std::find(relative.begin(), relative.end(), fs::path("..")) != relative.end())
            return false;
        if (std::find(damage.removed.begin(), damage.removed.end(), file) != damage.removed.end())
            continue;
        const fs::path target = fs::path(folder) / file;
        fs::create_directories(target.parent_path());
        const fs::path source = fs::canonical(fs::path(bundle) / file);
        if (std::find(damage.files.begin(), damage.files.end(), file) == damage.files.end())
        {
            fs::create_symlink(source, target);
            continue;
        }
        std::string bytes = ReadWholeFile(source.string());
        damage.change(bytes);
        std::ofstream out(target, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out)
            return false;
    }
    return true;
}

// Plays each damaged bundle `frames` frames headless, `parallel` runs at a time; the results in
// the order of `damages`.
inline std::vector<DamagedBundleRun> PlayDamagedBundles(const std::vector<BundleDamage>& damages, int frames, int parallel)
{
    std::vector<DamagedBundleRun> runs(damages.size());
    std::vector<TemporaryFolder> folders(damages.size());
    std::vector<ChildProgram> programs;
    std::vector<std::size_t> played;
    for (std::size_t i = 0; i < damages.size(); ++i)
    {
        runs[i].label = damages[i].label;
        if (!MakeDamagedBundle(folders[i] / "Bundle", damages[i]))
        {
            runs[i].printed = "the damaged bundle could not be made";
            continue;
        }
        programs.push_back({ ORVEL_PLAYER_PATH, { "--bundle", folders[i] / "Bundle", "--frames", std::to_string(frames) },
            { { "XDG_DATA_HOME", folders[i] / "Home" } } });
        played.push_back(i);
    }
    const std::vector<ChildRun> results = RunChildPrograms(programs, parallel);
    for (std::size_t k = 0; k < played.size(); ++k)
    {
        runs[played[k]].status = results[k].status;
        runs[played[k]].printed = results[k].output + results[k].errors;
    }
    return runs;
}

// The player survived: it ran to its frame count and exited 0, or refused to start with its start
// failure line and exited 1.
inline bool EndedWithoutCrash(const DamagedBundleRun& run)
{
    return run.status == 0 || (run.status == 1 && run.printed.find(kStartFailureLine) != std::string::npos);
}

// Cuts the bytes to `percent` of their length.
inline std::function<void(std::string&)> CutTo(int percent)
{
    return [percent](std::string& bytes) { bytes.resize(bytes.size() * std::size_t(percent) / 100); };
}
