// Streamed web files downloaded from a loopback server through the download class: the stream is
// recognised among the first bytes, decoded while it arrives, and, for a cached download, written
// into the download cache.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "Runtime/Export/WWW.h"
#include "Tests/Common/Http/HttpTestServer.h"
#include "Tests/Common/Http/RunLoopPump.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebFileWriter.h"

namespace fs = std::filesystem;

namespace
{
    // The length is passed along because the file is binary: a string built from the pointer alone
    // would stop at the first zero byte.
    std::string AsText(const Bytes& bytes)
    {
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // The body in slow parts, so the stream decodes while data still arrives.
    HttpAnswer SlowAnswer(const Bytes& file)
    {
        // The answer is first made for the whole body, then only its parts are replaced. A body of
        // 120000 bytes goes out as 50000, 50000 and 20000.
        HttpAnswer answer = MakeHttpAnswer(200, AsText(file));
        const std::string body = answer.parts.empty() ? std::string() : answer.parts[0];
        answer.parts.clear();
        for (std::size_t at = 0; at < body.size(); at += 50000)
            answer.parts.push_back(body.substr(at, 50000));
        answer.delayMilliseconds = 30;
        return answer;
    }
}

// Runs one file through both kinds of download, in memory and cached, under a temporary home
// folder so that the cache items land there.
TEST(WebStreamDownload, DecodedWhileItArrivesAndServedFromTheCache)
{
    char pattern[] = "/tmp/orvel-download-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
    // array; afterwards it is the folder's path.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string previousHome = GetApplicationHomePath();
    SetApplicationHomePath(pattern);
    // Dropping the cache manager after the home path changes makes the cached pass start with a
    // new one under the temporary folder.
    DestroyDownloadCacheManager();

    const std::vector<WebFileEntry> files = {{"CAB-level", MakeTestBytes(900000, 41)}, {"CAB-res", MakeTestBytes(400000, 42)}};
    const Bytes payload = BuildWebPayload(files);
    WebFileOptions options;
    // The directory takes 4 + 18 + 16 = 38 bytes. The first level therefore ends at 900038, where
    // the second file's data begins, and the second at 1300038, the payload's end.
    options.levelEnds = {(std::uint32_t)(payload.size() - files[1].data.size()), (std::uint32_t)payload.size()};
    options.levelsBeforeReady = 2;
    const Bytes file = BuildWebFile(files, options);

    // The handler refers to file instead of copying it; file is declared earlier and so outlives
    // the server.
    HttpTestServer server([&](const HttpRequestRecord&) { return SlowAnswer(file); });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/bundles/level.orvel3d";
    for (bool cached : {false, true})
    {
        SCOPED_TRACE(cached ? "cached" : "in memory");
        WWW* www = WWW::Create(url.c_str(), nullptr, -1, {}, false, cached, cached ? 4 : 0, ComputeFilesCrc(files));
        ASSERT_NE(nullptr, www);
        // The main run loop delivers the download, and UpdateWebStreams advances the decoded
        // state, so both have to run in the same wait.
        ASSERT_TRUE(PumpMainRunLoopUntil([&] {
            UpdateWebStreams();
            return www->HasFinished();
        }, 20.0));
        OrvelWebStream* stream = www->GetWebStream();
        ASSERT_NE(nullptr, stream);
        // The end of the download does not prove that the last bytes are decoded, so the stream is
        // finished before its error and levels are read.
        www->FinishWebStream();
        EXPECT_EQ("", stream->GetError());
        EXPECT_TRUE(WWW::IsDone(*www));
        EXPECT_EQ(2, stream->GetLevelsAvailable());
        EXPECT_EQ(cached, www->IsCached());
        EXPECT_EQ((std::int32_t)file.size(), WWW::GetWebStreamCompleteSize(*www));
        if (!cached)
        {
            const std::vector<FileStreamEntry> directory = stream->GetFileStream()->GetDirectory();
            ASSERT_EQ(2u, directory.size());
            Bytes back(files[1].data.size());
            ASSERT_TRUE(stream->GetFileStream()->ReadPayload(directory[1].start, back.data(), (std::uint32_t)back.size()));
            EXPECT_TRUE(back == files[1].data);
        }
        else
        {
            DownloadCache& cache = GetDownloadCacheManager().cache;
            // The item's folder depends on the URL and the version, so the 4 must match the one
            // given to WWW::Create. Each file of the payload lies in it under its own name.
            const fs::path item = fs::path(GetCachePath(cache.GetName(), false)) / GetCachedItemName(cache, url, 4);
            EXPECT_EQ(files[0].data.size(), fs::file_size(item / "CAB-level"));
            EXPECT_EQ(files[1].data.size(), fs::file_size(item / "CAB-res"));
        }
        www->Release();
    }
    // The manager goes first, while its home path still holds; then the path is restored and the
    // folder deleted.
    DestroyDownloadCacheManager();
    SetApplicationHomePath(previousHome);
    fs::remove_all(pattern);
}
