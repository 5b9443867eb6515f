/*
 * Checks the parser of the web stream header and the two in-memory streams that turn a file's body
 * into a payload with a directory. A test builds a header or payload with the web file writer, may
 * damage a few bytes at known offsets, feeds the result and then looks at the error text,
 * directory, CRC or bytes read back. The parameterized tests run the same steps on LZMA and stored
 * bodies, which must behave alike. The total size of a stored stream and an expected CRC are set
 * before the first Feed.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebFileWriter.h"

namespace
{
    // No body follows the header, so 1000 and 2000 are only numbers written into it. The parser
    // has to answer from the header bytes alone.
    Bytes HeaderBytes(std::uint32_t version, bool compressed = true)
    {
        WebFileOptions options;
        options.streamVersion = version;
        options.compressed = compressed;
        return BuildWebHeader(options, 1000, 2000);
    }

    // Fields are big-endian, so the high byte goes first: 258 is written as 0, 0, 1, 2. The four
    // bytes from at must already exist, because nothing is resized here.
    void PatchUInt32(Bytes& bytes, std::size_t at, std::uint32_t value)
    {
        bytes[at] = (std::uint8_t)(value >> 24);
        bytes[at + 1] = (std::uint8_t)(value >> 16);
        bytes[at + 2] = (std::uint8_t)(value >> 8);
        bytes[at + 3] = (std::uint8_t)value;
    }

    // Offset of the header-size field: signature, version, two texts, reserved.
    std::size_t HeaderSizeOffset(const Bytes& header)
    {
        // Each text ends in a NUL, which the + 1 steps over; the 4 is the version. With the texts
        // "3.x.x" and "4.2.2f1" the result is the signature length + 1 + 4 + 6 + 8 + 4.
        std::size_t at = std::strlen(reinterpret_cast<const char*>(header.data())) + 1 + 4;
        at += std::strlen(reinterpret_cast<const char*>(header.data() + at)) + 1;
        at += std::strlen(reinterpret_cast<const char*>(header.data() + at)) + 1;
        return at + 4;
    }
}

// The parser answers 0 for a complete header, 1 when more bytes are needed and 2 for a header that
// no further bytes can repair. A caller fed by a download can wait on 1 but has to give up on 2.
TEST(WebStreamHeader, ParseTable)
{
    struct Case
    {
        const char* name;
        std::function<Bytes()> make;
        std::size_t available;  // bytes given (SIZE_MAX: all)
        int expected;
    };
    const Case cases[] = {
        {"no NUL in the signature yet", [] { return HeaderBytes(3); }, 5, 1},
        {"stored signature with more characters", [] {
             Bytes b = HeaderBytes(3, false);
             b.insert(b.begin() + 8, 'X');
             return b;
         }, SIZE_MAX, 2},
        {"unknown signature", [] { Bytes b = HeaderBytes(3); b[0] = 'X'; return b; }, SIZE_MAX, 2},
        {"complete version 3", [] { return HeaderBytes(3); }, SIZE_MAX, 0},
        {"version 3 without its last UInt32", [] {
             Bytes b = HeaderBytes(3);
             // Header size counts what is there, so only the reserved field is missing.
             b.resize(b.size() - 4);
             // With the old size the parser would answer 1 merely because the size reaches past
             // the bytes, and the missing field would go untested.
             PatchUInt32(b, HeaderSizeOffset(b), (std::uint32_t)b.size());
             return b;
         }, SIZE_MAX, 1},
        {"version 2 is complete without it", [] { return HeaderBytes(2); }, SIZE_MAX, 0},
        {"version 1 complete", [] { return HeaderBytes(1); }, SIZE_MAX, 0},
        {"levels before ready above the level count", [] {
             Bytes b = HeaderBytes(3);
             // The levels-before-ready field directly follows the 4-byte header size. Asking for 2
             // levels when fewer are listed could never be met, so the answer is 2, not 1.
             PatchUInt32(b, HeaderSizeOffset(b) + 4, 2);
             return b;
         }, SIZE_MAX, 2},
        {"header size beyond the bytes available", [] {
             Bytes b = HeaderBytes(3);
             // One byte more than is present is enough. The rest may still be on its way, so this
             // is not a refusal.
             PatchUInt32(b, HeaderSizeOffset(b), (std::uint32_t)b.size() + 1);
             return b;
         }, SIZE_MAX, 1},
        {"cut inside the level table", [] { return HeaderBytes(3); }, 40, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.make();
        // SIZE_MAX is cut to the real length here, while 5 and 40 hide the tail of a whole header
        // from the parser.
        const std::size_t available = std::min(c.available, bytes.size());
        WebStreamHeader header;
        EXPECT_EQ(c.expected, ParseWebStreamHeader(header, bytes.data(), bytes.data() + available));
        EXPECT_EQ(c.expected == 0, header.complete);
    }
}

// Both parses go into the same header object, so the second must overwrite what the first left
// there, such as compressed and completeFileSize.
TEST(WebStreamHeader, FieldsByVersion)
{
    WebFileOptions options;
    options.streamVersion = 1;
    options.levelEnds = {100, 250};
    options.levelsBeforeReady = 1;
    Bytes bytes = BuildWebHeader(options, 250, 999);
    WebStreamHeader header;
    ASSERT_EQ(0, ParseWebStreamHeader(header, bytes.data(), bytes.data() + bytes.size()));
    EXPECT_TRUE(header.compressed);
    // Version 1 stores no complete size, and the field reads 0 instead of a value worked out from
    // the body.
    EXPECT_EQ(0u, header.completeFileSize);
    EXPECT_EQ("3.x.x", header.firstVersion);
    EXPECT_EQ("4.2.2f1", header.secondVersion);
    ASSERT_EQ(2u, header.levels.size());
    EXPECT_EQ(250u, header.levels[1].uncompressedEnd);
    EXPECT_EQ(bytes.size(), header.headerSize);

    options.streamVersion = 2;
    options.compressed = false;
    bytes = BuildWebHeader(options, 250, 999);
    ASSERT_EQ(0, ParseWebStreamHeader(header, bytes.data(), bytes.data() + bytes.size()));
    EXPECT_FALSE(header.compressed);
    // The last argument of BuildWebHeader is the size of the body, so the complete size is the
    // header plus 999.
    EXPECT_EQ(header.headerSize + 999, header.completeFileSize);
}

// Crc32Update works on the raw register: the caller starts it with all ones and inverts the
// result. That lets ComputeFilesCrc chain several files through it. The length 9 leaves out the
// text's NUL.
TEST(Crc32, MatchesTheStandardCheckValue)
{
    const char text[] = "123456789";
    EXPECT_EQ(0xCBF43926u, ~Crc32Update(0xFFFFFFFFu, reinterpret_cast<const std::uint8_t*>(text), 9));
}

namespace
{
    // Only the stored kind uses payloadSize; it has to know where its payload ends, while the
    // compressed kind is not given the size.
    std::unique_ptr<FileStream> MakeStream(bool compressed, std::uint32_t payloadSize)
    {
        if (compressed)
            return std::make_unique<CompressedFileStreamMemory>();
        auto stream = std::make_unique<UncompressedFileStream>();
        stream->SetTotalSize(payloadSize);
        return stream;
    }

    // The stream's body: LZMA data for the compressed kind, the payload itself for the stored one.
    Bytes Body(bool compressed, const Bytes& payload)
    {
        return compressed ? CompressLzma(payload) : payload;
    }

    // The last call passes only what is left: 15000 bytes in pieces of 7000 go in as 7000, 7000
    // and 1000. The piece must be above zero, or the loop would not advance.
    void FeedInPieces(FileStream& stream, const Bytes& body, std::size_t piece)
    {
        for (std::size_t at = 0; at < body.size(); at += piece)
            stream.Feed(body.data() + at, (std::uint32_t)std::min(piece, body.size() - at));
    }

    // Start and end are offsets into the payload, with end exclusive, so their difference is the
    // file's size. The check is an EXPECT because gtest's ASSERT macros need a function returning
    // void.
    Bytes ReadEntry(const FileStream& stream, const FileStreamEntry& entry)
    {
        Bytes out(entry.end - entry.start);
        EXPECT_TRUE(stream.ReadPayload(entry.start, out.data(), (std::uint32_t)out.size()));
        return out;
    }
}

// The parameter is true for the compressed stream and false for the stored one.
class MemoryFileStream : public ::testing::TestWithParam<bool>
{
};

TEST_P(MemoryFileStream, FileEndingOnBlockBoundaryReadsAcrossIt)
{
    const bool compressed = GetParam();
    // The first file ends exactly at the end of the first block; the second starts the next one.
    std::vector<WebFileEntry> files = {{"CAB-first", {}}, {"CAB-second", MakeTestBytes(5000, 2)}};
    // The directory is a 4-byte count, then for each file its name with a NUL, a 4-byte offset and
    // a 4-byte size. "CAB-first" takes 18 bytes and "CAB-second" 19, which makes 41 in all.
    const std::uint32_t directorySize = 4 + (9 + 1 + 8) + (10 + 1 + 8);
    files[0].data = MakeTestBytes(kFileStreamBlockSize - directorySize, 1);
    const Bytes payload = BuildWebPayload(files);
    ASSERT_EQ(files[0].data.size() + directorySize, (std::size_t)kFileStreamBlockSize);

    auto stream = MakeStream(compressed, (std::uint32_t)payload.size());
    stream->SetExpectedCrc(ComputeFilesCrc(files));
    FeedInPieces(*stream, Body(compressed, payload), 7000);
    stream->Finish();
    EXPECT_EQ("", stream->GetError());
    EXPECT_EQ(ComputeFilesCrc(files), stream->GetComputedCrc());
    const std::vector<FileStreamEntry> directory = stream->GetDirectory();
    ASSERT_EQ(2u, directory.size());
    // Entry offsets count from the start of the payload, directory included, so the first file
    // runs from 41 to exactly the block size.
    EXPECT_EQ((std::uint32_t)kFileStreamBlockSize, directory[0].end);
    EXPECT_EQ(files[0].data, ReadEntry(*stream, directory[0]));
    EXPECT_EQ(files[1].data, ReadEntry(*stream, directory[1]));
    // Reading across the boundary from the block table.
    Bytes across(20);
    // Ten bytes come from the end of the first block and ten from the start of the second, so a
    // single read has to join two blocks.
    ASSERT_TRUE(stream->ReadPayload(kFileStreamBlockSize - 10, across.data(), 20));
    EXPECT_TRUE(std::equal(across.begin(), across.begin() + 10, files[0].data.end() - 10));
    EXPECT_TRUE(std::equal(across.begin() + 10, across.end(), files[1].data.begin()));
}

// The directory takes 4 + 6 + 8 = 18 bytes, and the file fills the rest of the block. The second
// block counted below holds no payload byte, so the block count must not be used to work out the
// payload size.
TEST_P(MemoryFileStream, PayloadOfExactlyOneBlockUsesTwoBlocks)
{
    const bool compressed = GetParam();
    std::vector<WebFileEntry> files = {{"CAB-a", {}}};
    files[0].data = MakeTestBytes(kFileStreamBlockSize - (4 + 6 + 8), 3);
    const Bytes payload = BuildWebPayload(files);
    ASSERT_EQ((std::size_t)kFileStreamBlockSize, payload.size());
    auto stream = MakeStream(compressed, (std::uint32_t)payload.size());
    FeedInPieces(*stream, Body(compressed, payload), 100000);
    stream->Finish();
    EXPECT_EQ("", stream->GetError());
    EXPECT_EQ(2u, stream->GetBlockCount());
    EXPECT_EQ((std::uint32_t)kFileStreamBlockSize, stream->GetProcessedSize());
}

TEST_P(MemoryFileStream, DirectoryListsOnlyCompleteFilesWhileDataArrives)
{
    const bool compressed = GetParam();
    std::vector<WebFileEntry> files = {
        {"CAB-one", MakeTestBytes(3000, 4)}, {"CAB-empty", {}}, {"CAB-two", MakeTestBytes(300000, 5)}};
    const Bytes payload = BuildWebPayload(files);
    const Bytes body = Body(compressed, payload);
    auto stream = MakeStream(compressed, (std::uint32_t)payload.size());
    stream->SetExpectedCrc(ComputeFilesCrc(files));

    // Feed until the first file is complete but not the third.
    std::size_t fed = 0;
    // The directory takes 4 + 16 + 18 + 16 = 54 bytes, so the first file ends at 3054, below the
    // 3200 waited for. Steps of 64 bytes keep one Feed from decoding the third file to its end;
    // the assertion after the loop confirms it.
    while (stream->GetProcessedSize() < 3000 + 200 && fed < body.size())
    {
        const std::size_t piece = std::min<std::size_t>(64, body.size() - fed);
        stream->Feed(body.data() + fed, (std::uint32_t)piece);
        fed += piece;
    }
    ASSERT_LT(stream->GetProcessedSize(), payload.size());
    ASSERT_EQ(1, stream->TryReadDirectory(false));
    std::vector<FileStreamEntry> directory = stream->GetDirectory();
    // The empty file is listed as soon as its offset is reached.
    ASSERT_EQ(2u, directory.size());
    EXPECT_EQ("CAB-one", directory[0].name);
    EXPECT_EQ("CAB-empty", directory[1].name);
    EXPECT_EQ(directory[1].start, directory[1].end);

    // The whole rest goes in with one call, so the stream must also cope with input that spans
    // several of its blocks.
    stream->Feed(body.data() + fed, (std::uint32_t)(body.size() - fed));
    stream->Finish();
    EXPECT_EQ("", stream->GetError());
    EXPECT_EQ(3u, stream->GetDirectory().size());
    // The empty file adds nothing: the CRC of the other two alone matches.
    EXPECT_EQ(ComputeFilesCrc({files[0], files[2]}), stream->GetComputedCrc());
}

// Without SetExpectedCrc the computed value stays 0 and the content is not checked. With an
// expected value, one flipped bit must end in an error that names both CRCs.
TEST_P(MemoryFileStream, CrcZeroComputesNothingAndOneChangedByteIsRefused)
{
    const bool compressed = GetParam();
    std::vector<WebFileEntry> files = {{"CAB-x", MakeTestBytes(4000, 6)}};
    const std::uint32_t expected = ComputeFilesCrc(files);
    Bytes payload = BuildWebPayload(files);

    auto unchecked = MakeStream(compressed, (std::uint32_t)payload.size());
    FeedInPieces(*unchecked, Body(compressed, payload), 1000);
    unchecked->Finish();
    EXPECT_EQ(0u, unchecked->GetComputedCrc());
    EXPECT_EQ("", unchecked->GetError());

    // The only file's data lies at the end of the payload, so 100 bytes from the end is the same
    // byte in both arrays. The payload is changed before it is compressed, so the LZMA data stays
    // valid and the CRC alone can notice.
    payload[payload.size() - 100] ^= 0x40;
    files[0].data[files[0].data.size() - 100] ^= 0x40;
    const std::uint32_t actual = ComputeFilesCrc(files);
    auto checked = MakeStream(compressed, (std::uint32_t)payload.size());
    checked->SetExpectedCrc(expected);
    FeedInPieces(*checked, Body(compressed, payload), 1000);
    checked->Finish();
    char message[128];
    // The numbers are lower-case hex without leading zeros, and the whole text must match.
    std::snprintf(message, sizeof(message), "CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle",
        (unsigned long)expected, (unsigned long)actual);
    EXPECT_EQ(message, checked->GetError());
}

TEST_P(MemoryFileStream, DirectoryEntryOutsideThePayloadIsRefused)
{
    const bool compressed = GetParam();
    std::vector<WebFileEntry> files = {{"CAB-x", MakeTestBytes(100, 7)}};
    Bytes payload = BuildWebPayload(files);
    // Size field of the only entry: after count (4), name (6) and offset (4).
    const std::uint32_t hostileSizes[] = {101, 0xFFFFFFF0u};
    for (std::uint32_t size : hostileSizes)
    {
        SCOPED_TRACE(size);
        Bytes hostile = payload;
        hostile[14] = (std::uint8_t)(size >> 24);
        hostile[15] = (std::uint8_t)(size >> 16);
        hostile[16] = (std::uint8_t)(size >> 8);
        hostile[17] = (std::uint8_t)size;
        auto stream = MakeStream(compressed, (std::uint32_t)hostile.size());
        FeedInPieces(*stream, Body(compressed, hostile), 50);
        stream->Finish();
        EXPECT_EQ("Invalid Orvel Web File (Can't read Directory).", stream->GetError());
        EXPECT_TRUE(stream->GetDirectory().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MemoryFileStream, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Compressed" : "Stored"; });

TEST(CompressedFileStream, ShortAndBadLzmaHeaders)
{
    const Bytes body = CompressLzma(BuildWebPayload({{"CAB-x", MakeTestBytes(500, 8)}}));
    CompressedFileStreamMemory shortStream;
    // The first Feed has to bring the whole LZMA header of 13 bytes: 5 of properties and 8 of
    // size. With 12 the stream fails at once and does not wait for the next piece.
    shortStream.Feed(body.data(), 12);
    EXPECT_EQ("Invalid Orvel Web File (LZMA header to short, got 12, needed 13).", shortStream.GetError());
    // Later input is ignored once the stream has failed.
    shortStream.Feed(body.data(), (std::uint32_t)body.size());
    EXPECT_EQ(0u, shortStream.GetProcessedSize());

    Bytes bad = body;
    // The byte packs three settings and must be below 9 * 5 * 5 = 225, so 255 is refused.
    bad[0] = 0xFF;  // lc/lp/pb out of range
    CompressedFileStreamMemory badStream;
    badStream.Feed(bad.data(), (std::uint32_t)bad.size());
    // Finding the text at position 0 makes it a prefix check, which leaves the decoder's error
    // number open.
    EXPECT_EQ(0u, badStream.GetError().find("Invalid Orvel Web File (Couldn't Decode LZMA Header, Error "));
    EXPECT_NE(std::string::npos, badStream.GetError().find("props: ff"));

    Bytes corrupt = body;
    // Starting at 20 leaves the 13-byte header intact, so decoding begins and the damage is met
    // inside the compressed data.
    for (std::size_t i = 20; i < corrupt.size(); ++i)
        corrupt[i] ^= 0xA5;
    CompressedFileStreamMemory corruptStream;
    corruptStream.Feed(corrupt.data(), (std::uint32_t)corrupt.size());
    corruptStream.Finish();
    EXPECT_FALSE(corruptStream.GetError().empty());
}

TEST(CompressedFileStream, InputAfterTheEndIsIgnoredWithOneWarning)
{
    const Bytes payload = BuildWebPayload({{"CAB-x", MakeTestBytes(500, 9)}});
    Bytes body = CompressLzma(payload);
    // The surplus is spread over at least five Feed calls of 1000 bytes, yet the warning must come
    // once and not per call.
    body.insert(body.end(), 5000, 0x5A);
    LogCapture log;
    CompressedFileStreamMemory stream;
    FeedInPieces(stream, body, 1000);
    stream.Finish();
    EXPECT_EQ("", stream.GetError());
    EXPECT_EQ(payload.size(), stream.GetProcessedSize());
    EXPECT_EQ(1u, log.CountContaining("bytes after its compressed data"));
}

// The properties of a downloaded stream may ask for a dictionary of gigabytes; no match reaches
// further back than the output so far, so the decoder holds one no larger than the output (or the
// kept 8 MB). With the address space limited to 1 GB more than in use, a 3.75 GB dictionary
// would fail to allocate.
TEST(CompressedFileStream, AHugeDictionaryInThePropertiesIsNotAllocated)
{
    const Bytes payload = BuildWebPayload({{"CAB-x", MakeTestBytes(300000, 4)}});
    Bytes body = CompressLzma(payload);
    const std::uint32_t huge = 0xF0000000u;
    // The dictionary size sits right after the first property byte, in little-endian order.
    // Copying the integer as it lies in memory gives that order on a little-endian machine.
    std::memcpy(body.data() + 1, &huge, sizeof(huge));

    rlimit previous{};
    ASSERT_EQ(0, getrlimit(RLIMIT_AS, &previous));
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        // The first number in statm is the size of the address space in pages. If the file can't
        // be opened or read, pages stays 0 and the assertion below stops the test before a limit
        // is set.
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    ASSERT_GT(pages, 0);
    // The copy keeps the hard limit, and only the soft one is lowered; a process may raise its
    // soft limit again up to the hard one.
    rlimit limited = previous;
    // For example, 25000 pages of 4096 bytes are 102400000 bytes in use, and 1073741824 are added
    // on top.
    limited.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
    if (previous.rlim_cur != RLIM_INFINITY && limited.rlim_cur > previous.rlim_cur)
        limited.rlim_cur = previous.rlim_cur;
    ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limited));
    // The stream is created under the limit, so its own allocations count against it too.
    CompressedFileStreamMemory stream;
    FeedInPieces(stream, body, 4096);
    stream.Finish();
    // The old limit comes back before any check on the results, because a failing ASSERT returns
    // at once and would leave later tests running under the limit.
    setrlimit(RLIMIT_AS, &previous);

    EXPECT_EQ("", stream.GetError());
    ASSERT_EQ(payload.size(), stream.GetProcessedSize());
    Bytes back(payload.size());
    ASSERT_TRUE(stream.ReadPayload(0, back.data(), (std::uint32_t)back.size()));
    EXPECT_TRUE(back == payload);
}

TEST(UncompressedFileStream, FedPastItsSize)
{
    const Bytes payload = BuildWebPayload({{"CAB-x", MakeTestBytes(500, 10)}});
    LogCapture log;
    UncompressedFileStream stream;
    stream.SetTotalSize((std::uint32_t)payload.size());
    stream.Feed(payload.data(), (std::uint32_t)payload.size());
    stream.Feed(payload.data(), 10);
    char message[64];
    // The payload is 18 + 500 = 518 bytes, so the text expected is "Processing more than expected,
    // 528 < 518". Afterwards the processed and total sizes must disagree, which is how a wrong
    // length shows.
    std::snprintf(message, sizeof(message), "Processing more than expected, %d < %d",
        (int)payload.size() + 10, (int)payload.size());
    EXPECT_EQ(1u, log.CountContaining(message));
    EXPECT_NE(stream.GetProcessedSize(), stream.GetTotalSize());
}
