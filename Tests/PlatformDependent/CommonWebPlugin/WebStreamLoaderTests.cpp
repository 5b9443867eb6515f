/*
 * Exercises the loader that takes downloaded bytes in blocks, decodes them on its own thread and
 * publishes levels, readiness and errors. A test feeds a built file whole or in parts, runs
 * UpdateWebStreams or waits for the decoder, and then reads the state. The last feed must say that
 * everything was received, because a partly filled block is held back until then. Shared state
 * consists of the blocks in flight, the pool they return to and the list of streams being updated.
 * The final test also compares the seed files of the fuzz target with freshly built ones.
 */
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebFileWriter.h"

namespace
{
    // A stream held as its creator holds it.
    struct StreamHandle
    {
        OrvelWebStream* stream;
        // A created stream still has to be retained by its creator. The one Retain here is matched
        // by the one Release in the destructor.
        explicit StreamHandle(std::uint32_t crc = 0) : stream(OrvelWebStreamCreate(nullptr, 0, crc))
        {
            stream->Retain();
        }
        ~StreamHandle()
        {
            if (stream != nullptr)
                stream->Release();
        }
        OrvelWebStream* operator->() { return stream; }
    };

    // Sends the bytes from from up to, but not including, to. Equal values send no bytes and pass
    // on only the allReceived flag.
    void Feed(OrvelWebStream& stream, const Bytes& file, std::size_t from, std::size_t to, bool allReceived)
    {
        stream.FeedDownloadData(file.data() + from, (std::uint32_t)(to - from), allReceived);
    }

    // Runs frame updates until the condition holds or five seconds pass.
    bool UpdateUntil(const std::function<bool()>& condition)
    {
        // The steady clock keeps the deadline right when the system time changes. The condition is
        // tested after each update, since that is when new levels can show.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            UpdateWebStreams();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The wait must end; a hang fails the test instead of the run.
    bool WaitEnds(OrvelWebStream& stream)
    {
        auto done = std::async(std::launch::async, [&stream] { stream.WaitForDecoderAndUpdate(); });
        return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }

    // The directory takes 4 + 18 + 19 = 41 bytes, so the first file always ends at 2041, whatever
    // size the second has. Fixed seeds give the same contents on each run.
    std::vector<WebFileEntry> TwoFiles(std::size_t secondSize)
    {
        return {{"CAB-first", MakeTestBytes(2000, 11)}, {"CAB-second", MakeTestBytes(secondSize, 12)}};
    }
}

TEST(WebStreamLoader, SmallFileIsConsumedOnlyOnceAllIsReceived)
{
    const Bytes file = BuildWebFile(TwoFiles(3000));
    ASSERT_LT(file.size(), (std::size_t)kWebStreamBlockSize);
    StreamHandle stream;
    Feed(*stream.stream, file, 0, file.size(), false);
    // The pause gives the decoder time to take the partial block if it were going to. The block
    // must still be queued afterwards, with the file's size as its fill.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    UpdateWebStreams();
    EXPECT_FALSE(stream->IsHeaderConsumed());
    EXPECT_EQ(std::list<std::int32_t>{(std::int32_t)file.size()}, stream->GetQueuedFills());
    EXPECT_FALSE(stream->IsReady());

    // No bytes are added; the flag alone releases the partial block to the decoder.
    Feed(*stream.stream, file, file.size(), file.size(), true);
    ASSERT_TRUE(WaitEnds(*stream.stream));
    EXPECT_EQ("", stream->GetError());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_TRUE(stream->IsFinished());
    // The options name no level ends, and the whole payload then counts as a single level.
    EXPECT_EQ(1, stream->GetLevelsAvailable());
    EXPECT_FALSE(stream->IsListed());
    ASSERT_EQ(2u, stream->GetFileStream()->GetDirectory().size());
    EXPECT_EQ(0, stream->GetBlocksInFlight());
}

TEST(WebStreamLoader, OneBlockAndOneByteFillOneBlockAndStartASecond)
{
    Bytes data(kWebStreamBlockSize + 1, 0);  // not a header: nothing can be decoded from it
    StreamHandle stream;
    stream->FeedDownloadData(data.data(), (std::uint32_t)data.size(), false);
    // The list is a copy taken once, so the checks below agree with each other even if the decoder
    // takes a block meanwhile.
    const std::list<std::int32_t> fills = stream->GetQueuedFills();
    // The decoder may already have taken the full block (and failed on it); the second block
    // holds the one byte either way.
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(1, fills.back());
    if (fills.size() == 2)
    {
        EXPECT_EQ(kWebStreamBlockSize, fills.front());
    }
    EXPECT_LE(fills.size(), 2u);
}

// Limits how much undecoded data piles up: a feeder that is ahead of the decoder has to block
// until a block is free, and no byte may be lost by it.
TEST(WebStreamLoader, AtMostNineBlocksAreInFlight)
{
    // Noise barely compresses, so decoding is far slower than copying and the feeder must wait.
    Bytes noise(3 << 20);
    std::uint32_t state = 99;
    for (std::uint8_t& byte : noise)
    {
        state = state * 1664525u + 1013904223u;
        byte = (std::uint8_t)(state >> 24);
    }
    const Bytes file = BuildWebFile({{"CAB-noise", noise}});
    StreamHandle stream;
    std::atomic<bool> fed{false};
    // Feeding blocks at the limit, so it runs on its own thread while this one samples the count.
    // No update runs meanwhile, which means the decoder must free blocks without help from the
    // main thread.
    std::thread feeder([&] {
        Feed(*stream.stream, file, 0, file.size(), true);
        fed.store(true);
    });
    int most = 0;
    // Sampling can miss the true peak, so most is only a lower bound. The check for at least 2
    // shows that blocks really overlapped.
    while (!fed.load())
        most = std::max(most, stream->GetBlocksInFlight());
    // The wait below comes after the join, when all data including the final flag has been handed
    // over.
    feeder.join();
    ASSERT_TRUE(WaitEnds(*stream.stream));
    EXPECT_EQ("", stream->GetError());
    EXPECT_LE(most, kWebStreamMaxBlocksInFlight);
    EXPECT_GE(most, 2);
    EXPECT_TRUE(stream->IsReady());
    const std::vector<FileStreamEntry> directory = stream->GetFileStream()->GetDirectory();
    ASSERT_EQ(1u, directory.size());
    Bytes back(noise.size());
    ASSERT_TRUE(stream->GetFileStream()->ReadPayload(directory[0].start, back.data(), (std::uint32_t)back.size()));
    EXPECT_TRUE(back == noise);
}

TEST(WebStreamLoader, HeaderBeyondTheFirstBlockFails)
{
    WebFileOptions options;
    // One full block of padding pushes the end of the header past the first block. The loader
    // parses the header from that block only, so this is an error and not a reason to wait for
    // more.
    options.headerPadding = kWebStreamBlockSize;
    const Bytes file = BuildWebFile(TwoFiles(100), options);
    StreamHandle stream;
    Feed(*stream.stream, file, 0, file.size(), true);
    ASSERT_TRUE(WaitEnds(*stream.stream));
    EXPECT_EQ("Invalid Orvel Web File (Can't parse header).", stream->GetError());
    EXPECT_TRUE(stream->IsFailed());
    // A failed stream counts as ready, so waiting code resumes and sees the error.
    EXPECT_TRUE(stream->IsReady());
}

TEST(WebStreamLoader, LevelsBecomeAvailableWhileDataStreamsIn)
{
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        const std::vector<WebFileEntry> files = TwoFiles(1500000);
        const Bytes payload = BuildWebPayload(files);
        WebFileOptions options;
        options.compressed = compressed;
        const std::uint32_t firstEnd = (std::uint32_t)(payload.size() - files[1].data.size());
        // The first level ends at 2041 and the second at 1502041. One level is enough for ready,
        // so the stream becomes usable long before the second file is complete.
        options.levelEnds = {firstEnd, (std::uint32_t)payload.size()};
        options.levelsBeforeReady = 1;
        const Bytes file = BuildWebFileFromPayload(payload, options);

        StreamHandle stream;
        // Most of the file, not all: several full blocks decode, the last partial one waits.
        const std::size_t part = file.size() * 3 / 4;
        Feed(*stream.stream, file, 0, part, false);
        // Levels show up through updates on this thread, so the test polls instead of checking
        // right after the feed.
        ASSERT_TRUE(UpdateUntil([&] { return stream->GetLevelsAvailable() == 1; }));
        EXPECT_TRUE(stream->IsReady());
        EXPECT_TRUE(stream->IsListed());
        EXPECT_FALSE(stream->IsFinished());
        // The second file still lacks bytes, and the directory lists complete files only.
        EXPECT_EQ(1u, stream->GetFileStream()->GetDirectory().size());

        Feed(*stream.stream, file, part, file.size(), true);
        ASSERT_TRUE(WaitEnds(*stream.stream));
        EXPECT_EQ(2, stream->GetLevelsAvailable());
        // A finished stream leaves the list, so later updates no longer visit it.
        EXPECT_FALSE(stream->IsListed());
        EXPECT_EQ(2u, stream->GetFileStream()->GetDirectory().size());
        EXPECT_EQ(payload.size() - firstEnd + firstEnd, stream->GetFileStream()->GetProcessedSize());
    }
}

// The CRC covers the bytes of all files, so it can't be judged before the last one is in. The
// first level is available early, but ready has to wait for the verdict.
TEST(WebStreamLoader, WithACrcReadyComesOnlyAfterFinishing)
{
    const std::vector<WebFileEntry> files = TwoFiles(800000);
    const Bytes payload = BuildWebPayload(files);
    WebFileOptions options;
    options.levelEnds = {(std::uint32_t)(payload.size() - files[1].data.size()), (std::uint32_t)payload.size()};
    options.levelsBeforeReady = 1;
    const Bytes file = BuildWebFileFromPayload(payload, options);

    StreamHandle stream(ComputeFilesCrc(files));
    const std::size_t part = file.size() * 3 / 4;
    Feed(*stream.stream, file, 0, part, false);
    ASSERT_TRUE(UpdateUntil([&] { return stream->GetLevelsAvailable() == 1; }));
    EXPECT_FALSE(stream->IsReady());
    Feed(*stream.stream, file, part, file.size(), true);
    ASSERT_TRUE(WaitEnds(*stream.stream));
    EXPECT_EQ("", stream->GetError());
    EXPECT_TRUE(stream->IsReady());

    // The same file under a wrong CRC fails, and the failure reports ready.
    StreamHandle wrong(ComputeFilesCrc(files) ^ 1);
    Feed(*wrong.stream, file, 0, file.size(), true);
    ASSERT_TRUE(WaitEnds(*wrong.stream));
    EXPECT_EQ(0u, wrong->GetError().find("CRC Mismatch. Expected "));
    EXPECT_TRUE(wrong->IsReady());
}

TEST(WebStreamLoader, ShortAndUnsizedStoredFiles)
{
    WebFileOptions options;
    options.compressed = false;
    const Bytes file = BuildWebFile(TwoFiles(5000), options);
    StreamHandle shortStream;
    // The header states the complete size, so ten missing bytes are noticed once the download says
    // it has ended.
    Feed(*shortStream.stream, file, 0, file.size() - 10, true);
    ASSERT_TRUE(WaitEnds(*shortStream.stream));
    EXPECT_EQ("Bad file length.", shortStream->GetError());
    EXPECT_TRUE(shortStream->IsReady());

    // Stream version 1 gives no complete size, so a stored payload has no known length.
    options.streamVersion = 1;
    const Bytes unsized = BuildWebFile(TwoFiles(5000), options);
    StreamHandle unsizedStream;
    Feed(*unsizedStream.stream, unsized, 0, unsized.size(), true);
    ASSERT_TRUE(WaitEnds(*unsizedStream.stream));
    EXPECT_EQ("Invalid Orvel Web File (Can't parse header).", unsizedStream->GetError());
}

// After half a file the decoder is waiting for data that will never come. The abort has to wake
// it, and the stream must end as failed and ready, so that nobody waiting on it hangs.
TEST(WebStreamLoader, AbortedDownloadEndsTheWait)
{
    const Bytes file = BuildWebFile(TwoFiles(600000));
    StreamHandle stream;
    Feed(*stream.stream, file, 0, file.size() / 2, false);
    stream->AbortDownload();
    ASSERT_TRUE(WaitEnds(*stream.stream));
    EXPECT_TRUE(stream->IsFailed());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_FALSE(stream->GetError().empty());
}

TEST(WebStreamLoader, DestructionWhileDecodingReturnsEveryBlock)
{
    const Bytes file = BuildWebFile(TwoFiles(2000000));
    const int pooledBefore = OrvelWebStream::GetPooledBlockCount();
    OrvelWebStream* stream = OrvelWebStreamCreate(nullptr, 0, 0);
    OrvelWebStreamRetain(*stream);
    // Half the file without the final flag leaves the decoder with work in hand, so the release
    // below has to stop it in the middle.
    Feed(*stream, file, 0, file.size() / 2, false);
    const int inFlight = stream->GetBlocksInFlight();
    EXPECT_GE(inFlight, 1);
    EXPECT_LE(inFlight, kWebStreamMaxBlocksInFlight);
    OrvelWebStreamRelease(*stream);  // stops the decoder and gives the blocks back
    EXPECT_EQ(std::min<int>(kWebStreamPoolKeeps, pooledBefore + inFlight), OrvelWebStream::GetPooledBlockCount());
}

// Goes through the free functions instead of the methods, and expects the same header answers: 0
// for complete, 1 for more bytes needed, 2 for no web file.
TEST(WebStreamLoader, EntryPointsAnswerForTheStream)
{
    const Bytes file = BuildWebFile(TwoFiles(100));
    EXPECT_EQ(0, OrvelWebStreamParseHeader(file.data(), file.data() + file.size()));
    EXPECT_EQ(1, OrvelWebStreamParseHeader(file.data(), file.data() + 4));
    const char plain[] = "<html>not a web file</html>";
    // sizeof counts the closing NUL. Without it the signature would look unfinished, and the
    // parser could only ask for more bytes.
    EXPECT_EQ(2, OrvelWebStreamParseHeader(reinterpret_cast<const unsigned char*>(plain),
        reinterpret_cast<const unsigned char*>(plain) + sizeof(plain)));

    OrvelWebStream* stream = OrvelWebStreamCreate("http://127.0.0.1/x.orvel3d", 1, 0);
    OrvelWebStreamRetain(*stream);
    // The complete size is known only from the header, so it reads 0 until data has been decoded.
    EXPECT_EQ(0, OrvelWebStreamGetCompleteFileSize(*stream));
    OrvelWebStreamFeedDownloadData(*stream, file.data(), (unsigned)file.size(), true);
    OrvelWebStreamWaitForDecoderAndUpdate(*stream);
    EXPECT_TRUE(OrvelWebStreamIsReady(*stream));
    EXPECT_EQ((int)file.size(), OrvelWebStreamGetCompleteFileSize(*stream));
    OrvelWebStreamRelease(*stream);
}

namespace
{
    // The seeds of the web stream fuzz target (Tests/Fuzz/seeds/WebStreamFuzz): one first byte
    // for the chunking, then small files of both kinds, with several levels and an empty file.
    std::vector<std::pair<std::string, Bytes>> WebStreamFuzzSeeds()
    {
        std::vector<std::pair<std::string, Bytes>> seeds;
        const std::vector<WebFileEntry> files = {
            {"CAB-a", MakeTestBytes(300, 31)}, {"CAB-empty", {}}, {"CAB-b", MakeTestBytes(900, 32)}};
        const std::uint32_t payloadSize = (std::uint32_t)BuildWebPayload(files).size();
        const struct
        {
            const char* name;
            std::uint8_t chunking;
            bool compressed;
            std::uint32_t version;
        } kinds[] = {{"compressed-v3", 2, true, 3}, {"stored-v2", 3, false, 2}, {"compressed-v1-bytewise", 0, true, 1},
                     {"stored-v3-crc", 0x84, false, 3}};
        for (const auto& kind : kinds)
        {
            WebFileOptions options;
            options.compressed = kind.compressed;
            options.streamVersion = kind.version;
            // The directory takes 50 bytes and the payload 1250, so "CAB-a" covers 50 to 350. The
            // first level ends at 300, inside that file: level ends need not fall on file ends.
            options.levelEnds = {300, payloadSize};
            options.levelsBeforeReady = 1;
            // Braces make a vector of one byte with this value; parentheses would make that many
            // zero bytes.
            Bytes seed{kind.chunking};
            const Bytes file = BuildWebFile(files, options);
            seed.insert(seed.end(), file.begin(), file.end());
            seeds.push_back({kind.name, seed});
        }
        return seeds;
    }
}

TEST(WebStreamFuzzSeeds, SeedsDecodeAndMatchTheCheckedInFiles)
{
    const std::string folder = std::string(ORVEL_SOURCE_DIR) + "/Tests/Fuzz/seeds/WebStreamFuzz/";
    // Only the variable's presence counts, not its value. When it is set, the files are rewritten
    // instead of compared.
    const bool write = std::getenv("ORVEL_WRITE_FUZZ_SEEDS") != nullptr;
    for (const auto& [name, bytes] : WebStreamFuzzSeeds())
    {
        StreamHandle stream;
        // The leading chunking byte is not part of the web file, so decoding starts one byte in
        // and the length is one less.
        stream->FeedDownloadData(bytes.data() + 1, (std::uint32_t)bytes.size() - 1, true);
        ASSERT_TRUE(WaitEnds(*stream.stream));
        EXPECT_EQ("", stream->GetError()) << name;
        EXPECT_EQ(3u, stream->GetFileStream()->GetDirectory().size()) << name;

        const std::string path = folder + name;
        if (write)
        {
            // fopen does not create folders, so the seed folder must already exist.
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(nullptr, file) << path;
            EXPECT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
            std::fclose(file);
            continue;
        }
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, file) << path << " is missing: run this test with ORVEL_WRITE_FUZZ_SEEDS=1";
        // The spare byte exposes a stored file that is too long. If 400 bytes are expected and the
        // file has 500, 401 are read and the comparison fails; a buffer of 400 would match on the
        // equal beginning.
        Bytes stored(bytes.size() + 1);
        stored.resize(std::fread(stored.data(), 1, stored.size(), file));
        std::fclose(file);
        EXPECT_EQ(bytes, stored) << path << " differs: run this test with ORVEL_WRITE_FUZZ_SEEDS=1";
    }
}
