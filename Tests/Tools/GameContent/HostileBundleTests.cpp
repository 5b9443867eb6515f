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

#include <set>
#include <string>
#include <vector>

#include "Tests/Tools/GameContent/DamagedBundle.h"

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
}
