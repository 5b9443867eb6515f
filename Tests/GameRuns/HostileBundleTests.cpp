// The game's built bundle made hostile: every file cut short at three points in turn, and one
// byte changed in each language sheet, level pack text and font text (TextAssets inside the
// resources file). orvel-player plays each 60 frames headless and must run to a clean exit or
// refuse to start with its start failure line, never crash.
//
// The files a 60-frame run never opens (the levels after the menu and their shared assets) are
// cut together, one run per cut point: cutting them one by one gives the same run a hundred times
// over; so are the assemblies' symbol files, which only a stack trace reads. Every other file gets
// runs of its own. The level packs, all parsed at start-up each on its own, get their bytes
// changed in one run; each sheet and each font text in a run of its own (the text table reads one
// sheet, and a font that fails may stop the next one being read).

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Tests/GameRuns/DamagedBundle.h"
#include "Tests/GameRuns/StoredObjects.h"

namespace
{
    // Parallel player runs: enough to keep the test short on a shared machine.
    constexpr int kParallelRuns = 8;
    constexpr int kFrames = 60;

    // The level files of the boot and menu scenes (build indexes 0 and 1): mainData holds the boot
    // scene, level0 the menu; sharedassets0 and 1 their assets.
    const std::set<std::string> kOpenedLevelFiles = { "Data/mainData", "Data/level0", "Data/sharedassets0.assets",
        "Data/sharedassets1.assets" };

    bool IsLevelFile(const std::string& file)
    {
        return file.rfind("Data/level", 0) == 0 || file.rfind("Data/sharedassets", 0) == 0 || file == "Data/mainData";
    }

    // The three cut points: inside the header, the middle, one byte short of the end.
    struct Cut
    {
        const char* name;
        std::function<void(std::string&)> change;
    };
    std::vector<Cut> CutPoints()
    {
        return { { "to 16 bytes", [](std::string& bytes) { bytes.resize(std::min<std::size_t>(bytes.size(), 16)); } },
            { "to half", CutTo(50) },
            { "by one byte", [](std::string& bytes) { if (!bytes.empty()) bytes.pop_back(); } } };
    }

    // Changes one byte of `text` where it stands in the bytes: the first `at` character at or after
    // `from` characters into it, replaced by `by`. False when the text is not there.
    std::function<void(std::string&)> ChangeInText(const std::string& text, std::size_t from, char at, char by)
    {
        return [=](std::string& bytes) {
            const std::size_t start = bytes.find(text);
            if (start == std::string::npos)
                return;
            const std::size_t place = bytes.find(at, start + from);
            if (place != std::string::npos && place < start + text.size())
                bytes[place] = by;
        };
    }

    TEST(HostileBundle, EveryFileCutShortAndEveryTextWithAByteChangedNeverCrashesThePlayer)
    {
        std::vector<BundleDamage> damages;
        std::vector<std::string> unopened, symbols;
        for (const std::string& file : BuiltBundleFiles())
        {
            // The system's own fonts, linked into the bundle, are the machine's files, not built ones.
            if (file.rfind("SystemFonts/", 0) == 0)
                continue;
            if (IsLevelFile(file) && kOpenedLevelFiles.count(file) == 0)
                unopened.push_back(file);
            else if (file.size() > 4 && file.compare(file.size() - 4, 4, ".mdb") == 0)
                symbols.push_back(file);
            else
                for (const Cut& cut : CutPoints())
                    damages.push_back({ file + " cut " + cut.name, { file }, cut.change });
        }
        ASSERT_GT(unopened.size(), 100u);
        ASSERT_FALSE(symbols.empty());
        for (const Cut& cut : CutPoints())
        {
            damages.push_back({ "every later level file cut " + std::string(cut.name), unopened, cut.change });
            damages.push_back({ "every symbol file cut " + std::string(cut.name), symbols, cut.change });
        }

        // One byte of each text the game parses, changed where its parser must notice: a sheet's
        // markup, a pack's number, a font's character count.
        const std::string content = ORVEL_GAME_CONTENT;
        const std::string folder = content.substr(0, content.rfind('/'));
        const std::string resources = ReadWholeFile(std::string(ORVEL_GAME_BUNDLE) + "/Data/resources.assets");
        std::vector<std::pair<std::string, std::function<void(std::string&)>>> texts;
        for (const char* sheet : { "Text/English.xml", "Text/French.xml" })
        {
            const std::string text = ReadWholeFile(folder + "/" + sheet);
            texts.emplace_back(sheet, ChangeInText(text, text.size() / 2, '<', '#'));
        }
        std::vector<std::function<void(std::string&)>> packChanges;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/Levels"))
        {
            const std::string text = ReadWholeFile(entry.path().string());
            const std::size_t number = text.find("pack=") + 5;
            ASSERT_LT(number, text.size()) << entry.path();
            packChanges.push_back(ChangeInText(text, number, text[number], 'x'));
            std::string changed = resources;
            packChanges.back()(changed);
            ASSERT_NE(changed, resources) << entry.path() << " is not in the resources file as it stands in the repository";
        }
        texts.emplace_back("every level pack", [packChanges](std::string& bytes) {
            for (const auto& change : packChanges)
                change(bytes);
        });
        for (const char* font : { "info face=\"Title\"", "info face=\"Body\"" })
        {
            const std::size_t start = resources.find(font);
            ASSERT_NE(start, std::string::npos) << font;
            const std::size_t count = resources.find("chars count=", start);
            ASSERT_NE(count, std::string::npos) << font;
            const std::string head = resources.substr(start, count + 12 - start + 1);
            texts.emplace_back(font, ChangeInText(head, head.size() - 1, head.back(), 'z'));
        }
        for (const auto& [name, change] : texts)
        {
            std::string changed = resources;
            change(changed);
            ASSERT_NE(changed, resources) << name << " is not in the resources file as it stands in the repository";
            damages.push_back({ name + " with a byte changed", { "Data/resources.assets" }, change });
        }

        const std::vector<DamagedBundleRun> runs = PlayDamagedBundles(damages, kFrames, kParallelRuns);
        for (const DamagedBundleRun& run : runs)
        {
            EXPECT_TRUE(EndedWithoutCrash(run)) << run.label << ": status " << run.status << "\n" << run.printed;
            EXPECT_EQ(run.printed.find("Segmentation"), std::string::npos) << run.label << "\n" << run.printed;
        }
    }

    // The highest local ID of the serialized file at `path` (the last object of its table); 0 when
    // it cannot be read.
    SInt32 LastLocalID(const std::string& path)
    {
        SerializedFile file;
        if (!file.InitializeFromFile(path, nullptr, kSerializedFileBlockSize, kSerializedFileCachedBlocks, 0))
            return 0;
        return file.GetHighestLocalID();
    }

    // A line as two runs of the same bundle print it alike: the run's own scratch folder and every
    // number (times, durations) left out.
    std::string Comparable(const std::string& line)
    {
        static const std::regex folder("/tmp/orvel-test-[A-Za-z0-9]+");
        static const std::regex number("[0-9]+");
        return std::regex_replace(std::regex_replace(line, folder, "<run>"), number, "#");
    }

    // The non-empty lines of a run's output, each with its count. When two loads of one assembly
    // race, the scripting runtime asks the host about it twice, so some runs announce it twice: an
    // assembly's announcement counts once.
    std::map<std::string, int> CountedLines(const std::string& printed)
    {
        const auto announcesAssembly = [](const std::string& line) {
            return line.rfind("Platform assembly: ", 0) == 0 || line.rfind("Non platform assembly: ", 0) == 0;
        };
        std::map<std::string, int> lines;
        std::size_t from = 0;
        while (from < printed.size())
        {
            std::size_t end = printed.find('\n', from);
            if (end == std::string::npos)
                end = printed.size();
            const std::string line = printed.substr(from, end - from);
            if (announcesAssembly(line))
                lines[line] = 1;
            else if (line.find_first_not_of(" \t\r") != std::string::npos)
                ++lines[line];
            from = end + 1;
        }
        return lines;
    }

    // One stored asset of each kind damaged where its reader must notice, in the files the boot and
    // menu scenes load: the player plays on, and what it prints differs from the undamaged bundle's
    // run by one report alone, which names the asset and says what was wrong with it; nothing after
    // it reports the same damage again in other words.
    TEST(HostileBundle, EachDamagedStoredAssetIsRefusedInOneReportNamingIt)
    {
        struct AssetDamage
        {
            const char* kind;
            int classID;
            // Which stored object of the class: the first the files hold that this takes.
            std::function<bool(const StoredObject&, const std::string& bytes)> take;
            std::function<void(std::string& bytes, const StoredObject&)> change;
            std::string said;  // in the report, beside the asset's name
            int lines;         // of the report, its source-position line left out
            // A damage to a whole file (its header) rather than to one stored object: the file, and
            // the name the report gives it in quotes.
            const char* file = nullptr;
            const char* fileName = nullptr;
        };
        const auto anyObject = [](const StoredObject&, const std::string&) { return true; };
        const auto field = [](const StoredObject& object, std::size_t offset) { return object.start + AfterName(object) + offset; };
        const std::int32_t kHuge = 0x7FFFFFF0;
        const std::string overrun = "is corrupted! Remove it and launch orvel again!";
        const std::vector<AssetDamage> damages = {
            // m_Width, right after the name.
            { "texture", ClassID(Texture2D),
                [&](const StoredObject& object, const std::string& bytes) { return ReadInt32At(bytes, field(object, 0)) > 0; },
                [&](std::string& bytes, const StoredObject& object) { WriteInt32At(bytes, field(object, 0), 20000); },
                "Texture data is corrupt (out of range width / height 20000 x ", 1 },
            // The first sub-mesh's index count (after the sub-mesh count and its first byte).
            { "mesh", ClassID(Mesh),
                [&](const StoredObject& object, const std::string& bytes) { return ReadInt32At(bytes, field(object, 0)) > 0; },
                [&](std::string& bytes, const StoredObject& object) { WriteInt32At(bytes, field(object, 8), kHuge); },
                "its stored index data are inconsistent and were dropped (sub-mesh 0: first byte 0, 2147483632 indices", 1 },
            // The count of rotation curves (after the animation type and the compression flag), of
            // a clip of the critter the menu's showcase makes.
            { "animation clip", ClassID(AnimationClip),
                [](const StoredObject& object, const std::string&) { return object.name.rfind("Critter", 0) == 0; },
                [&](std::string& bytes, const StoredObject& object) { WriteInt32At(bytes, field(object, 8), kHuge); },
                overrun, 2 },
            // The stored sound's byte count (after format, type, two flags and the stream mode): a
            // sound the kit then refuses is no report of its own (the kit's error is kept for the
            // caller), so the reader's refusal is the one that names the clip.
            { "audio clip", ClassID(AudioClip),
                [&](const StoredObject& object, const std::string& bytes) { return ReadInt32At(bytes, field(object, 16)) > 16; },
                [&](std::string& bytes, const StoredObject& object) { WriteInt32At(bytes, field(object, 16), kHuge); },
                overrun, 2 },
            // The shader's source text: its first word.
            { "shader", ClassID(Shader),
                [&](const StoredObject& object, const std::string& bytes) {
                    return bytes.substr(field(object, 4), std::size_t(std::max(ReadInt32At(bytes, field(object, 0)), 0))).find("Shader \"")
                        != std::string::npos;
                },
                [&](std::string& bytes, const StoredObject& object) { bytes[bytes.find("Shader \"", field(object, 4))] = '#'; },
                "Unsupported: ", 1 },
            // The keyword text's length (after the shader reference).
            { "material", ClassID(Material), anyObject,
                [&](std::string& bytes, const StoredObject& object) { WriteInt32At(bytes, field(object, 8), kHuge); },
                overrun, 2 },
            // The class name's length (after the execution order and the properties hash) of a
            // script that nine behaviours of the boot and menu scenes use: the script is named, and
            // the behaviours that use it say nothing of it (neither its class nor their layout).
            { "script", ClassID(MonoScript),
                [](const StoredObject& object, const std::string&) { return object.name == "ScreenAnchoring"; },
                [&](std::string& bytes, const StoredObject& object) { WriteInt32At(bytes, field(object, 8), kHuge); },
                overrun, 2 },
            // Bits flipped in the menu level's type-tree word (after the engine version and the
            // build target): a damaged header is refused as corrupted, not called a file with type
            // trees, and the level it holds is not loaded.
            { "level header", 0, nullptr,
                [](std::string& bytes, const StoredObject&) {
                    const std::size_t word = bytes.find('\0', 20) + 1 + 4;
                    for (std::size_t i = word; i < word + 4; ++i)
                        bytes[i] = char(bytes[i] ^ 0x5A);
                },
                "/Data/level0' because it is corrupted.", 2, "Data/level0", "level0" },
            // The script reference (after the game object and the enabled flag) of the menu level's
            // first behaviour turned to the level's last object, read later in the same load: the
            // loading thread reads that object where the reference leads (the level load does not
            // read it again, nor discard a second copy), the behaviour's missing script is said
            // once, and nothing about its stored fields follows.
            { "script reference of a behaviour", 0, nullptr,
                [](std::string& bytes, const StoredObject&) {
                    const std::string path = std::string(ORVEL_GAME_BUNDLE) + "/Data/level0";
                    const std::vector<StoredObject> objects = StoredObjectsIn(path, ReadWholeFile(path));
                    const auto behaviour = std::find_if(objects.begin(), objects.end(),
                        [](const StoredObject& object) { return object.classID == ClassID(MonoBehaviour); });
                    if (behaviour == objects.end())
                        return;
                    WriteInt32At(bytes, behaviour->start + 12, 0);
                    WriteInt32At(bytes, behaviour->start + 16, LastLocalID(path));
                },
                "The referenced script on this Behaviour is missing!", 1, "Data/level0", "" },
        };

        std::vector<std::string> files(kOpenedLevelFiles.begin(), kOpenedLevelFiles.end());
        // The resources the scripts load by name, and the engine's built-in ones (its font).
        files.push_back("Data/resources.assets");
        files.push_back("Data/orvel default resources");
        std::vector<BundleDamage> runs = { { "the undamaged bundle", {}, [](std::string&) {} } };
        std::vector<std::string> names;
        std::map<std::string, std::vector<StoredObject>> tables;
        for (const AssetDamage& damage : damages)
        {
            if (damage.file != nullptr)
            {
                const auto change = damage.change;
                runs.push_back({ std::string(damage.kind) + " of " + damage.file, { damage.file },
                    [change](std::string& bytes) { change(bytes, StoredObject()); } });
                names.push_back(damage.fileName);
                continue;
            }
            const StoredObject* found = nullptr;
            std::string where;
            for (const std::string& file : files)
            {
                const std::string path = std::string(ORVEL_GAME_BUNDLE) + "/" + file;
                const std::string bytes = ReadWholeFile(path);
                std::vector<StoredObject>& objects = tables[path];
                if (objects.empty())
                    objects = StoredObjectsIn(path, bytes);
                found = FindStoredObject(objects, damage.classID, [&](const StoredObject& object) { return damage.take(object, bytes); });
                if (found != nullptr)
                {
                    where = file;
                    break;
                }
            }
            ASSERT_NE(found, nullptr) << "no " << damage.kind << " to damage in the files the menu loads";
            const StoredObject object = *found;
            const auto change = damage.change;
            runs.push_back({ std::string(damage.kind) + " '" + object.name + "' of " + where, { where },
                [change, object](std::string& bytes) { change(bytes, object); } });
            names.push_back(object.name);
        }

        const std::vector<DamagedBundleRun> played = PlayDamagedBundles(runs, kFrames, kParallelRuns);
        ASSERT_EQ(played[0].status, 0) << played[0].printed;
        std::map<std::string, int> undamaged;
        for (const auto& [line, count] : CountedLines(played[0].printed))
            undamaged[Comparable(line)] += count;
        for (std::size_t i = 0; i < damages.size(); ++i)
        {
            const DamagedBundleRun& run = played[i + 1];
            EXPECT_EQ(run.status, 0) << run.label << "\n" << run.printed;
            // The lines this run printed beyond the undamaged run's.
            std::vector<std::string> report;
            std::map<std::string, int> left = undamaged;
            for (const auto& [line, count] : CountedLines(run.printed))
                for (int k = 0; k < count; ++k)
                {
                    int& same = left[Comparable(line)];
                    if (same > 0)
                        --same;
                    else if (line.rfind("(Filename: ", 0) != 0)
                        report.push_back(line);
                }
            std::string text;
            int naming = 0;
            for (const std::string& line : report)
            {
                text += line + "\n";
                naming += line.find("'" + names[i] + "'") != std::string::npos ? 1 : 0;
            }
            EXPECT_EQ(int(report.size()), damages[i].lines) << run.label << ": beyond the undamaged run it printed\n" << text;
            // A damage whose report has no asset to name (a reference turned elsewhere) is told by
            // its one line alone.
            if (!names[i].empty())
            {
                EXPECT_EQ(naming, 1) << run.label << ": beyond the undamaged run it printed\n" << text;
            }
            EXPECT_NE(text.find(damages[i].said), std::string::npos) << run.label << ": beyond the undamaged run it printed\n" << text;
        }
    }
}
