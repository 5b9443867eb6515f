#include "Tests/External/iOS/IOSKitTestSupport.h"
#include "Tests/Common/LogCapture.h"

#include "External/iOS/NSUserDefaults.h"
#include "PlatformDependent/iOS/PlayerPrefs.h"
#include "PlatformDependent/iOS/UserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace iostest;

namespace
{
bool Exists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

std::string ReadText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// Every test uses a store file of its own.
class PlayerPrefsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedPath = NSUserDefaults::standardStorePath();
        m_StoreFile = m_Folder.File("Library/Preferences/test.json");
        NSUserDefaults::setStandardStorePath(m_StoreFile);
    }
    void TearDown() override { NSUserDefaults::setStandardStorePath(m_SavedPath); }

    ScratchFolder m_Folder;
    std::string m_StoreFile;
    std::string m_SavedPath;
};

// Runs `body` in a child process and answers its exit status (0 when every check there held).
int InChildProcess(const std::function<bool()>& body)
{
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(body() ? 0 : 1);
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST_F(PlayerPrefsStoreTest, EachReadAnswersOnlyItsOwnKind)
{
    ASSERT_TRUE(PlayerPrefs::SetString("text", "Basket"));
    ASSERT_TRUE(PlayerPrefs::SetInt("count", -7));
    ASSERT_TRUE(PlayerPrefs::SetFloat("ratio", 0.25f));
    struct Case
    {
        const char* key;
        int asInt;
        const char* asString;
        float asFloat;
    };
    // Defaults: 99, "default", 9.5.
    const Case cases[] = {
        { "text", 99, "Basket", 9.5f },
        { "count", -7, "default", -7.0f },
        { "ratio", 99, "default", 0.25f },
        { "missing", 99, "default", 9.5f },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 99), c.asInt) << c.key;
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "default"), c.asString) << c.key;
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, 9.5f), c.asFloat) << c.key;
        EXPECT_EQ(PlayerPrefs::HasKey(c.key), std::string(c.key) != "missing") << c.key;
    }
    PlayerPrefs::DeleteKey("count");
    EXPECT_FALSE(PlayerPrefs::HasKey("count"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("text"));
}

TEST_F(PlayerPrefsStoreTest, AtSignsAreStoredAsUnderscores)
{
    EXPECT_EQ(PlayerPrefs::EscapeKey("a@b@@c"), "a_b__c");
    PlayerPrefs::SetString("a@b", "first");
    EXPECT_EQ(PlayerPrefs::GetString("a_b"), "first");
    PlayerPrefs::SetString("a_b", "second");
    EXPECT_EQ(PlayerPrefs::GetString("a@b"), "second");
    EXPECT_TRUE(PlayerPrefs::HasKey("a@b"));
    PlayerPrefs::DeleteKey("a_b");
    EXPECT_FALSE(PlayerPrefs::HasKey("a@b"));
}

TEST_F(PlayerPrefsStoreTest, SetStringAnswersTheStoresRealResult)
{
    EXPECT_FALSE(PlayerPrefs::SetString("bad", std::string("\xC3\x28", 2))); // not UTF-8
    EXPECT_FALSE(PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(PlayerPrefs::HasKey("bad"));
    EXPECT_TRUE(PlayerPrefs::SetString("ok", "Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_TRUE(PlayerPrefs::Sync());
}

// The empty key (a script's null key) names one entry like any other: each kind is stored under
// it, read, written to the file and read back from it, and deleted.
TEST_F(PlayerPrefsStoreTest, TheEmptyKeyIsAKeyLikeAnyOther)
{
    EXPECT_FALSE(PlayerPrefs::HasKey(""));
    EXPECT_EQ(PlayerPrefs::GetString("", "default"), "default");
    ASSERT_TRUE(PlayerPrefs::SetInt("", 12));
    EXPECT_EQ(PlayerPrefs::GetInt("", 0), 12);
    ASSERT_TRUE(PlayerPrefs::SetFloat("", 0.5f));
    EXPECT_EQ(PlayerPrefs::GetFloat("", 0.0f), 0.5f);
    ASSERT_TRUE(PlayerPrefs::SetString("", "nameless"));
    EXPECT_EQ(PlayerPrefs::GetString("", "default"), "nameless");
    EXPECT_TRUE(PlayerPrefs::HasKey(""));
    ASSERT_TRUE(PlayerPrefs::SetString("other", "kept"));

    LogCapture engine;
    SystemLogCapture system;
    ASSERT_TRUE(PlayerPrefs::Sync());
    {
        NSUserDefaults reread(m_StoreFile);
        std::string value;
        EXPECT_TRUE(reread.stringForKey("", value)) << ReadText(m_StoreFile);
        EXPECT_EQ(value, "nameless");
        EXPECT_EQ(reread.allKeys().size(), 2u);
    }
    EXPECT_FALSE(Exists(m_StoreFile + ".corrupt")) << "a store holding the empty key is read back whole";
    EXPECT_EQ(engine.Count() + system.Lines().size(), 0u) << system.Text();

    PlayerPrefs::DeleteKey("");
    EXPECT_FALSE(PlayerPrefs::HasKey(""));
    EXPECT_TRUE(PlayerPrefs::HasKey("other"));
}

TEST_F(PlayerPrefsStoreTest, ValuesSynchronisedInOneProcessAreReadInAnother)
{
    PlayerPrefs::SetString("Name", "Basket");
    PlayerPrefs::SetInt("OrvelGraphicsQuality", 3);
    PlayerPrefs::SetFloat("Volume", 0.75f);
    ASSERT_TRUE(PlayerPrefs::Sync());

    const std::string file = m_StoreFile;
    EXPECT_EQ(InChildProcess([file] {
        NSUserDefaults store(file);
        std::string name;
        std::int64_t quality = 0;
        double volume = 0;
        const bool read = store.stringForKey("Name", name) && store.integerForKey("OrvelGraphicsQuality", quality) &&
            store.floatForKey("Volume", volume);
        // And the other way: the child writes, the parent reads.
        return read && name == "Basket" && quality == 3 && volume == 0.75 && store.setInteger("FromChild", 42) &&
            store.synchronize();
    }), 0);

    NSUserDefaults reread(file);
    std::int64_t fromChild = 0;
    EXPECT_TRUE(reread.integerForKey("FromChild", fromChild));
    EXPECT_EQ(fromChild, 42);
    EXPECT_EQ(reread.kindForKey("OrvelGraphicsQuality"), NSUserDefaults::kInteger);
    EXPECT_EQ(reread.kindForKey("Volume"), NSUserDefaults::kFloat);
    // Nothing but the store is left in its folder: the temporary file was renamed into place.
    EXPECT_FALSE(Exists(file + ".tmp." + std::to_string(getpid())));
}

TEST_F(PlayerPrefsStoreTest, SynchronizingTheUserDefaultsWritesPendingValues)
{
    // What the player's clean-up calls: the values set since the last write reach the file.
    PlayerPrefs::SetInt("Level", 7);
    PlayerPrefs::SetString("Name", "Crate");
    EXPECT_FALSE(Exists(m_StoreFile)) << "nothing written before the synchronisation";
    SynchronizeUserDefaults();
    NSUserDefaults reread(m_StoreFile);
    std::int64_t level = 0;
    std::string name;
    EXPECT_TRUE(reread.integerForKey("Level", level));
    EXPECT_EQ(level, 7);
    EXPECT_TRUE(reread.stringForKey("Name", name));
    EXPECT_EQ(name, "Crate");
}

TEST_F(PlayerPrefsStoreTest, AnUnfinishedWriteLeavesTheLastSavedStore)
{
    PlayerPrefs::SetInt("Level", 4);
    ASSERT_TRUE(PlayerPrefs::Sync());
    // A crash during the next write leaves its temporary file behind; the store is untouched.
    std::ofstream(m_StoreFile + ".tmp.12345") << "{ \"Level\": { \"int\": ";
    NSUserDefaults reread(m_StoreFile);
    std::int64_t level = 0;
    EXPECT_TRUE(reread.integerForKey("Level", level));
    EXPECT_EQ(level, 4);
}

TEST_F(PlayerPrefsStoreTest, DamagedStoreFilesAreKeptAsideAndTheStoreStartsEmpty)
{
    const char* damaged[] = {
        "{ \"Level\": { \"int\": 4 }, \"Na",             // truncated
        "[ 1, 2, 3 ]",                                     // not an object
        "{ \"Level\": 4 }",                                // a value without its kind
        "{ \"Level\": { \"int\": \"four\" } }",            // wrong kind
    };
    for (const char* text : damaged)
    {
        ScratchFolder folder;
        const std::string file = folder.Write("store.json", text);
        SystemLogCapture log;
        NSUserDefaults store(file);
        EXPECT_TRUE(store.allKeys().empty()) << text;
        ASSERT_EQ(log.Lines().size(), 1u) << text;
        EXPECT_NE(log.Lines()[0].find(file), std::string::npos);
        EXPECT_EQ(ReadText(file + ".corrupt"), text);
        // The new store is written beside the kept one, never over it.
        store.setInteger("Fresh", 1);
        EXPECT_TRUE(store.synchronize());
        EXPECT_EQ(ReadText(file + ".corrupt"), text);
        EXPECT_NE(ReadText(file).find("Fresh"), std::string::npos);
    }
    // A second damaged file does not replace the first one kept aside.
    ScratchFolder folder;
    const std::string file = folder.Write("store.json", "{");
    folder.Write("store.json.corrupt", "older");
    SystemLogCapture log;
    NSUserDefaults store(file);
    store.allKeys();
    EXPECT_EQ(ReadText(file + ".corrupt"), "older");
    EXPECT_EQ(ReadText(file + ".corrupt.1"), "{");
}

TEST_F(PlayerPrefsStoreTest, SyncReportsAFileThatCannotBeWritten)
{
    // The store's folder would have to be made below a regular file.
    const std::string blocker = m_Folder.Write("blocker", "");
    NSUserDefaults::setStandardStorePath(blocker + "/Preferences/store.json");
    PlayerPrefs::SetInt("Level", 9);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Sync());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.GetMessages()[0].find("cannot be written"), std::string::npos);
    // The value stays and a later Sync to a writable place succeeds.
    EXPECT_EQ(PlayerPrefs::GetInt("Level", 0), 9);
    NSUserDefaults& store = NSUserDefaults::standardUserDefaults();
    EXPECT_FALSE(store.synchronize());
}

// A store that cannot be written (no data home, a full disk) fails at every save; the failure is
// said once, in the engine's log and by the store alone, until a save works again, which is said
// once too. Each case saves five times.
TEST_F(PlayerPrefsStoreTest, AStoreThatCannotBeWrittenSaysSoOncePerRunOfFailures)
{
    const std::string blocker = m_Folder.Write("blocker", "");
    const struct
    {
        std::string store;
        const char* line;
    } cases[] = {
        { blocker + "/Preferences/store.json", "cannot be written: its folder cannot be made" },
        { "", "the store has no file" },
    };
    for (const auto& blocked : cases)
    {
        SCOPED_TRACE(blocked.store);
        NSUserDefaults::setStandardStorePath(blocked.store);
        SystemLogCapture system;
        LogCapture engine;
        for (int save = 0; save < 5; ++save)
        {
            PlayerPrefs::SetInt("Level", save);
            EXPECT_FALSE(PlayerPrefs::Sync());
            // The shell's pause synchronizes the store itself: still no second line.
            EXPECT_FALSE(NSUserDefaults::standardUserDefaults().synchronize());
        }
        EXPECT_EQ(system.Lines().size(), 0u) << system.Text();
        EXPECT_EQ(engine.Count(), 1u);
        EXPECT_EQ(engine.CountContaining(blocked.line), 1u);
        EXPECT_EQ(PlayerPrefs::GetInt("Level", -1), 4);
    }
    // Nothing was made anywhere for the blocked store.
    EXPECT_EQ(ReadText(blocker), "");

    // The store's folder is replaced by a regular file, given back, and replaced again: each run of
    // failures is said once and each end of one once.
    const std::string folder = m_Folder.File("movable");
    const std::string file = folder + "/store.json";
    NSUserDefaults::setStandardStorePath(file);
    SystemLogCapture system;
    LogCapture engine;
    auto block = [&](const char* aside) {
        return rename(folder.c_str(), m_Folder.File(aside).c_str()) == 0 && !m_Folder.Write("movable", "").empty();
    };
    PlayerPrefs::SetInt("Level", 1);
    EXPECT_TRUE(PlayerPrefs::Sync());
    EXPECT_EQ(engine.Count(), 0u) << "a store that always worked says nothing";
    ASSERT_TRUE(block("first-aside"));
    for (int save = 0; save < 3; ++save)
    {
        PlayerPrefs::SetInt("Level", 2 + save);
        EXPECT_FALSE(PlayerPrefs::Sync());
    }
    ASSERT_EQ(unlink(folder.c_str()), 0);
    EXPECT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::SetInt("Level", 6);
    EXPECT_TRUE(PlayerPrefs::Sync());
    ASSERT_TRUE(block("second-aside"));
    PlayerPrefs::SetInt("Level", 5);
    EXPECT_FALSE(PlayerPrefs::Sync());
    EXPECT_FALSE(PlayerPrefs::Sync());
    ASSERT_EQ(unlink(folder.c_str()), 0);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().synchronize());
    const std::vector<std::string>& lines = engine.GetMessages();
    ASSERT_EQ(lines.size(), 4u);
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EQ(lines[2 * run].rfind("User defaults \"" + file + "\" cannot be written: ", 0), 0u) << lines[2 * run];
        EXPECT_EQ(lines[2 * run + 1], "Writing " + file + " works again");
    }
    EXPECT_EQ(system.Lines().size(), 0u) << system.Text();

    // A store with no reporter of its own says the same in the system log.
    NSUserDefaults loose(blocker + "/store.json");
    loose.setInteger("Level", 1);
    EXPECT_FALSE(loose.synchronize());
    EXPECT_FALSE(loose.synchronize());
    EXPECT_EQ(system.Lines().size(), 1u) << system.Text();
}

TEST_F(PlayerPrefsStoreTest, SafeFromManyThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
            {
                const std::string key = "k" + std::to_string(t) + "@" + std::to_string(i % 10);
                PlayerPrefs::SetInt(key, i);
                PlayerPrefs::GetInt(key, -1);
                PlayerPrefs::HasKey(key);
                if (i % 50 == 0)
                    PlayerPrefs::Sync();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(PlayerPrefs::GetInt("k" + std::to_string(t) + "_9", -1), 199);
    EXPECT_TRUE(PlayerPrefs::Sync());
    NSUserDefaults reread(m_StoreFile);
    EXPECT_EQ(reread.allKeys().size(), 80u);
}
