/*
 * Runs web file downloads and direct cache calls against a disk cache under a temporary home
 * folder, then checks both the reported state and the files left on disk. The fixture swaps the
 * global home path and drops the global cache manager around each test, so files planted before
 * the manager is first requested are there for its start-up scan. Download tests build a web file
 * in memory, feed it to a stream in pieces, wait for the decoder and look at the Shared and Temp
 * folders. Tests that hold file locks keep the handle open until their checks are done.
 */
#include <gtest/gtest.h>

#include <openssl/sha.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "PlatformDependent/CommonWebPlugin/DiskCacheFileStream.h"
#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebFileWriter.h"

namespace fs = std::filesystem;

namespace
{
    std::string Sha1Hex(const std::string& text)
    {
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
        // Two digits for each of the 20 digest bytes plus the terminator make 41. Each snprintf
        // also writes a terminator that the next pair overwrites; the last pair fills 38 and 39
        // and ends the string at 40.
        char hex[41];
        for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        return hex;
    }

    // A file that can't be opened gives the same empty result as an empty file.
    Bytes ReadAll(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Creates missing parent folders and replaces existing contents. The temporary stream closes
    // at the end of its statement, so the text is in the file on return.
    void WriteText(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // A cache under a fresh application home; the manager is made anew for each test.
    class DownloadCacheTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp fills in the X's in place, so this has to be a writable array and not a
            // pointer to a literal.
            char pattern[] = "/tmp/orvel-cache-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(pattern));
            m_Home = pattern;
            m_PreviousHome = GetApplicationHomePath();
            SetApplicationHomePath(m_Home.string());
            // Comes after the path change, so that the next manager requested starts under the new
            // home.
            DestroyDownloadCacheManager();
        }
        void TearDown() override
        {
            // The manager goes first, while its home folder still exists; the folder is deleted
            // last.
            DestroyDownloadCacheManager();
            SetApplicationHomePath(m_PreviousHome);
            fs::remove_all(m_Home);
        }

        fs::path Root() const { return m_Home / "Library" / "OrvelCache"; }
        fs::path Shared() const { return Root() / "Shared"; }

        // Downloads the file through a cached stream and waits for the decoder.
        OrvelWebStream* Download(const Bytes& file, const char* url, int version, std::uint32_t crc = 0)
        {
            // The caller owns the retained stream and has to pass it to OrvelWebStreamRelease
            // once.
            OrvelWebStream* stream = OrvelWebStreamCreate(url, version, crc);
            OrvelWebStreamRetain(*stream);
            // The last argument marks the final piece. A 120000-byte file goes in as 50000, 50000
            // and 20000, with the flag set at offset 100000; an exact 100000 sets it at offset
            // 50000. An empty file would feed nothing and never set it.
            for (std::size_t at = 0; at < file.size(); at += 50000)
                stream->FeedDownloadData(file.data() + at, (std::uint32_t)std::min<std::size_t>(50000, file.size() - at),
                    at + 50000 >= file.size());
            stream->WaitForDecoderAndUpdate();
            return stream;
        }

        fs::path m_Home;
        std::string m_PreviousHome;
    };

    std::vector<WebFileEntry> BundleFiles()
    {
        // The empty entry sits between two others to cover a zero-length file in mid-stream. The
        // 370000 bytes of data need at least eight pieces when stored uncompressed.
        return {{"CAB-main", MakeTestBytes(300000, 21)}, {"CAB-empty", {}}, {"CAB-resources", MakeTestBytes(70000, 22)}};
    }
}

// The hashed text is the last path segment without the query, plus "@version" when that isn't
// zero. The host plays no part, so equal file names on two hosts share one item.
TEST_F(DownloadCacheTest, ItemNameIgnoresTheQueryAndAddsOnlyNonZeroVersions)
{
    DownloadCache& cache = GetDownloadCacheManager().cache;
    const std::string plain = GetCachedItemName(cache, "http://host/a/b/level.orvel3d", 0);
    EXPECT_EQ(plain, GetCachedItemName(cache, "http://host/a/b/level.orvel3d?session=5&x=y", 0));
    EXPECT_EQ(Sha1Hex("level.orvel3d"), plain);
    EXPECT_EQ(Sha1Hex("level.orvel3d@7"), GetCachedItemName(cache, "http://other/level.orvel3d?q", 7));
    EXPECT_EQ(40u, plain.size());
}

TEST_F(DownloadCacheTest, RecordsReadBack)
{
    const fs::path folder = m_Home / "item";
    fs::create_directories(folder);
    const std::vector<std::string> names = {"CAB-a", "CAB-b"};
    // The return value is the size of the record in bytes, which callers can add to an item's
    // total.
    const std::uint32_t written = WriteItemInfo(folder.string(), names);
    EXPECT_EQ(fs::file_size(folder / "__info"), written);
    std::int32_t time = 0;
    std::vector<std::string> back;
    ASSERT_TRUE(ReadItemInfo(folder.string(), time, &back));
    EXPECT_EQ(names, back);
    // The record carries the current time in seconds; the margin of 5 allows for a slow run.
    EXPECT_LE(std::abs(time - (std::int32_t)std::time(nullptr)), 5);

    // A record naming a path outside its folder is refused.
    WriteText(folder / "__info", "-1\n100\n1\n../../Documents/x\n");
    EXPECT_FALSE(ReadItemInfo(folder.string(), time, &back));
    // This record lists no names, so the refusal comes from its first line: 3 where accepted
    // records have -1. The name list may be null when the caller doesn't want it.
    WriteText(folder / "__info", "3\n100\n0\n");
    EXPECT_FALSE(ReadItemInfo(folder.string(), time, nullptr));

    // The cache record.
    fs::create_directories(Shared());
    DownloadCache& cache = GetDownloadCacheManager().cache;
    cache.WaitForScan();
    cache.WriteCacheInfo(true);
    std::ifstream in(Shared() / "__info");
    // Starting at 9 shows that the 0 expected below was read from the file, since a stream that
    // has already failed leaves the variable alone.
    unsigned long long expiration = 0, oldest = 9;
    int version = 0;
    in >> expiration >> version >> oldest;
    // The value passes through 32 bits before widening, so -1 would compare as 4294967295.
    EXPECT_EQ((unsigned long long)(std::uint32_t)cache.GetExpirationTime(), expiration);
    EXPECT_EQ(1, version);
    EXPECT_EQ(0u, oldest);
}

TEST_F(DownloadCacheTest, StartUpScanAndTemporaryFolderCleanUp)
{
    const std::int32_t now = (std::int32_t)std::time(nullptr);
    WriteText(Shared() / "fresh" / "__info", "-1\n" + std::to_string(now - 1000) + "\n0\n");
    WriteText(Shared() / "fresh" / "CAB-x", std::string(1000, 'x'));
    // 12960000 seconds are 150 days. This stamp lies 100 seconds beyond that and its folder is
    // dropped, while the item aged 1000 seconds stays.
    WriteText(Shared() / "expired" / "__info", "-1\n" + std::to_string(now - 12960000 - 100) + "\n0\n");
    WriteText(Root() / "Temp" / "abandoned" / "__lock", "");
    WriteText(Root() / "Temp" / "unlocked" / "CAB-x", "partial");
    WriteText(Root() / "Temp" / "live" / "__lock", "");
    FILE* held = std::fopen((Root() / "Temp" / "live" / "__lock").c_str(), "rb");
    ASSERT_NE(nullptr, held);
    // flock belongs to the open file, not the process, so a second open of the same file in this
    // process meets the lock just as another process would. That lets the test play a running
    // download.
    ASSERT_EQ(0, flock(fileno(held), LOCK_EX | LOCK_NB));

    // First request for the manager in this test; all folders must be in place before it.
    DownloadCache& cache = GetDownloadCacheManager().cache;
    cache.WaitForScan();
    EXPECT_TRUE(cache.IsScanDone());
    EXPECT_EQ(1u, cache.GetItemCount());
    // An item's size includes its own record file.
    EXPECT_EQ(1000u + fs::file_size(Shared() / "fresh" / "__info"), cache.GetBytesUsed());
    EXPECT_FALSE(fs::exists(Shared() / "expired"));
    EXPECT_FALSE(fs::exists(Root() / "Temp" / "abandoned"));
    EXPECT_FALSE(fs::exists(Root() / "Temp" / "unlocked"));
    EXPECT_TRUE(fs::exists(Root() / "Temp" / "live"));
    std::fclose(held);
}

TEST_F(DownloadCacheTest, FreeSpaceEvictsWhatItCanAndSkipsItemsInUse)
{
    DownloadCache& cache = GetDownloadCacheManager().cache;
    cache.WaitForScan();
    for (const char* name : {"old", "used", "new"})
    {
        WriteText(Shared() / name / "CAB-x", std::string(500, 'x'));
        cache.AddCachedItem((Shared() / name).string(), 500);
    }
    // A lock on a data file inside the item's folder is enough to mark the item as in use.
    FILE* held = std::fopen((Shared() / "used" / "CAB-x").c_str(), "rb");
    ASSERT_EQ(0, flock(fileno(held), LOCK_EX | LOCK_NB));
    cache.SetMaximumBytes(1600);
    // Three items of 500 make 1500, and 1500 + 100 just fits the limit of 1600, so nothing is
    // evicted.
    EXPECT_TRUE(cache.FreeSpace(100));
    EXPECT_EQ(3u, cache.GetItemCount());

    // 1601 exceeds the limit even with an empty cache, so the call fails, yet it still evicts the
    // two unlocked items. The locked one stays and keeps its 500 bytes counted.
    EXPECT_FALSE(cache.FreeSpace(1601));
    EXPECT_EQ(1u, cache.GetItemCount());
    EXPECT_EQ(500u, cache.GetBytesUsed());
    EXPECT_FALSE(fs::exists(Shared() / "old"));
    EXPECT_TRUE(fs::exists(Shared() / "used"));
    EXPECT_FALSE(fs::exists(Shared() / "new"));
    std::fclose(held);
}

// The parameter chooses a compressed (true) or stored (false) web file.
class CachedDownload : public DownloadCacheTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CachedDownload, WritesEachFileAndPublishesTheItem)
{
    WebFileOptions options;
    options.compressed = GetParam();
    const std::vector<WebFileEntry> files = BundleFiles();
    const Bytes file = BuildWebFile(files, options);
    const char url[] = "http://127.0.0.1/bundles/level.orvel3d?token=1";
    OrvelWebStream* stream = Download(file, url, 2, ComputeFilesCrc(files));
    EXPECT_EQ("", stream->GetError());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_TRUE(OrvelWebStreamIsCached(*stream));
    EXPECT_EQ(GetParam() ? FileStream::kCompressedDiskCache : FileStream::kUncompressedDiskCache,
        stream->GetFileStream()->GetKind());
    EXPECT_EQ(1, stream->GetLevelsAvailable());

    const fs::path item = Shared() / Sha1Hex("level.orvel3d@2");
    for (const WebFileEntry& entry : files)
        EXPECT_EQ(entry.data, ReadAll(item / entry.name)) << entry.name;
    std::int32_t time = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(ReadItemInfo(item.string(), time, &names));
    EXPECT_EQ((std::vector<std::string>{"CAB-main", "CAB-empty", "CAB-resources"}), names);
    EXPECT_FALSE(fs::exists(item / "__lock"));
    // Publishing leaves neither a lock file in the item nor a working folder in Temp.
    EXPECT_TRUE(fs::is_empty(Root() / "Temp"));
    DownloadCache& cache = GetDownloadCacheManager().cache;
    EXPECT_EQ(300000u + 70000u + fs::file_size(item / "__info"), cache.GetBytesUsed());
    OrvelWebStreamRelease(*stream);

    // The same item again replaces it.
    fs::remove(item / "CAB-main");
    // One file is missing and one is extra, so the checks below tell a full replacement of the
    // folder from a merge into it.
    WriteText(item / "stale", "old");
    stream = Download(file, url, 2);
    EXPECT_EQ("", stream->GetError());
    EXPECT_EQ(files[0].data, ReadAll(item / "CAB-main"));
    EXPECT_FALSE(fs::exists(item / "stale"));
    OrvelWebStreamRelease(*stream);
}

TEST_P(CachedDownload, CorruptDownloadIsNotPublishedAndLeavesNothing)
{
    WebFileOptions options;
    options.compressed = GetParam();
    const std::vector<WebFileEntry> files = BundleFiles();
    // Flipping one bit of the right checksum guarantees a mismatch while the data itself stays
    // intact.
    OrvelWebStream* stream = Download(BuildWebFile(files, options), "http://h/c.orvel3d", 0, ComputeFilesCrc(files) ^ 0x10);
    EXPECT_EQ(0u, stream->GetError().find("CRC Mismatch. Expected "));
    // A mismatch sets the error but the stream still becomes ready, unlike the failed state after
    // a bad directory.
    EXPECT_TRUE(stream->IsReady());
    EXPECT_FALSE(fs::exists(Shared() / Sha1Hex("c.orvel3d")));
    // The working folder lives as long as the stream; the release below removes it, so the order
    // of these checks matters.
    EXPECT_FALSE(fs::is_empty(Root() / "Temp"));
    OrvelWebStreamRelease(*stream);
    EXPECT_TRUE(fs::is_empty(Root() / "Temp"));
}

TEST_P(CachedDownload, HostileFileNamesWriteNothing)
{
    WebFileOptions options;
    options.compressed = GetParam();
    // Parent steps, a backslash and the two dot names each make the whole directory unreadable, so
    // the stream fails instead of skipping the entry.
    for (const char* name : {"../../Documents/x", "a\\b", "..", "."})
    {
        SCOPED_TRACE(name);
        OrvelWebStream* stream = Download(BuildWebFile({{name, MakeTestBytes(100, 23)}}, options), "http://h/e.orvel3d", 0);
        EXPECT_TRUE(stream->IsFailed());
        EXPECT_EQ("Invalid Orvel Web File (Can't read Directory).", stream->GetError());
        OrvelWebStreamRelease(*stream);
        EXPECT_FALSE(fs::exists(m_Home / "Library" / "Documents" / "x"));
        EXPECT_FALSE(fs::exists(Shared() / Sha1Hex("e.orvel3d")));
    }
}

TEST_P(CachedDownload, NoRoomGoesOnInMemory)
{
    // The 370000 bytes of the bundle can't fit in 1000. The download then carries on without an
    // error, using the in-memory kind of stream and an empty cache URL.
    GetDownloadCacheManager().cache.SetMaximumBytes(1000);
    WebFileOptions options;
    options.compressed = GetParam();
    const std::vector<WebFileEntry> files = BundleFiles();
    OrvelWebStream* stream = Download(BuildWebFile(files, options), "http://h/big.orvel3d", 0);
    EXPECT_EQ("", stream->GetError());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_FALSE(OrvelWebStreamIsCached(*stream));
    EXPECT_EQ("", stream->GetCacheUrl());
    EXPECT_EQ(GetParam() ? FileStream::kCompressedMemory : FileStream::kUncompressedMemory,
        stream->GetFileStream()->GetKind());
    // The empty entry counts too.
    EXPECT_EQ(3u, stream->GetFileStream()->GetDirectory().size());
    EXPECT_FALSE(fs::exists(Shared() / Sha1Hex("big.orvel3d")));
    OrvelWebStreamRelease(*stream);
    EXPECT_TRUE(fs::is_empty(Root() / "Temp"));
}

// The returned text becomes the suffix of each test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Kinds, CachedDownload, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Compressed" : "Stored"; });
