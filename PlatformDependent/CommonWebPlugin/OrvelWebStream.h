#pragma once
// Web streams: downloads integrate what they received once per frame.

void UpdateWebStreams();

// What a download asks of its web stream: recognising a streamed web file among its first bytes,
// then feeding the stream and asking after it (downloads, below this library, reach these through
// the table of Runtime/Export/WWWUpperServices.h, which this library fills). Web streams are
// reference-counted (a new one counts 0; its creator retains it).
class OrvelWebStream;

// Parses a web file header from [begin, end): 0 a complete header, 1 more bytes are needed,
// 2 not a streamed web file.
int OrvelWebStreamParseHeader(const unsigned char* begin, const unsigned char* end);
// A stream for a download; url (null when not cached) and version name its cache entry, crc is
// the expected checksum of the files (0: none).
OrvelWebStream* OrvelWebStreamCreate(const char* url, int version, unsigned int crc);
void OrvelWebStreamRetain(OrvelWebStream& stream);
void OrvelWebStreamRelease(OrvelWebStream& stream);
// The next downloaded bytes; allReceived once the download is complete.
void OrvelWebStreamFeedDownloadData(OrvelWebStream& stream, const unsigned char* bytes, unsigned int length,
    bool allReceived);
// The download failed or was cancelled: no more bytes come, so the decoder must not wait for them.
void OrvelWebStreamAbortDownload(OrvelWebStream& stream);
bool OrvelWebStreamIsReady(OrvelWebStream& stream);
// Waits until the decoder thread has ended by itself, then makes the completed files available.
void OrvelWebStreamWaitForDecoderAndUpdate(OrvelWebStream& stream);
// Priority class of the decoder thread (2 normal).
void OrvelWebStreamSetDecoderPriority(OrvelWebStream& stream, int priority);
// The complete file size of the stream's header once the stream has consumed it, else 0.
int OrvelWebStreamGetCompleteFileSize(OrvelWebStream& stream);
// Whether the stream writes to the download cache (its cache URL is not empty).
bool OrvelWebStreamIsCached(OrvelWebStream& stream);

// --- The loader ------------------------------------------------------------------------------
// Bytes of a download go into 128 KB blocks (at most 9 in flight per stream, the feeder waits
// beyond that); a decoder thread of the stream's own consumes them in order: the header from the
// first block, then the payload into a file stream of the header's kind. Once per frame the main
// thread updates how many levels are available and whether the stream counts as ready.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/WakeupEvent.h"

enum
{
    kWebStreamBlockSize = 0x20000,
    kWebStreamMaxBlocksInFlight = 9,
    kWebStreamPoolKeeps = 4
};

class OrvelWebStream
{
public:
    // url null or empty: not cached.
    OrvelWebStream(const char* url, int version, std::uint32_t crc);
    ~OrvelWebStream();
    OrvelWebStream(const OrvelWebStream&) = delete;
    OrvelWebStream& operator=(const OrvelWebStream&) = delete;

    static int ParseHeader(WebStreamHeader& header, const std::uint8_t* begin, const std::uint8_t* end)
    {
        return ParseWebStreamHeader(header, begin, end);
    }

    void Retain();
    // The last release destroys the stream.
    void Release();
    int GetReferenceCount() const;

    // On the receiving thread; allReceived once the download has ended.
    void FeedDownloadData(const std::uint8_t* data, std::uint32_t length, bool allReceived);
    // The download failed or was cancelled: the decoder stops and the stream counts as failed.
    void AbortDownload();
    static void UpdateAllStreams();
    void WaitForDecoderAndUpdate();
    bool IsReady() const;
    void SetDecoderPriority(int priority);

    // Read by the main thread once ready (or to follow progress).
    FileStream* GetFileStream() const { return m_FileStream.get(); }
    std::string GetError() const;
    bool IsFailed() const { return m_Failed.load(); }
    bool IsFinished() const { return m_Finished.load(); }
    bool IsHeaderConsumed() const { return m_HeaderConsumed.load(); }
    const WebStreamHeader& GetHeader() const { return m_Header; }
    int GetLevelsAvailable() const { return m_LevelsAvailable; }
    std::string GetCacheUrl() const;
    int GetCacheVersion() const { return m_CacheVersion; }
    std::uint32_t GetPayloadProcessed() const { return m_PayloadProcessed.load(); }
    int GetBlocksInFlight() const { return m_BlocksInFlight.load(); }
    // Fill of every block still queued, oldest first.
    std::list<std::int32_t> GetQueuedFills() const;
    bool IsListed() const;
    int GetBundleInstanceID() const { return m_BundleInstanceID; }
    void SetBundleInstanceID(int instanceID) { m_BundleInstanceID = instanceID; }

    // Free blocks kept by the process-wide pool.
    static int GetPooledBlockCount();

private:
    struct QueuedBlock
    {
        std::int32_t fill;
        std::uint8_t* block;
    };

    static void* DecoderThreadMain(void* self);
    void DecoderLoop();
    std::uint8_t* AcquireBlock();
    void ReleaseBlock(std::uint8_t* block);
    int ProcessBlock(const std::uint8_t* block, std::uint32_t length);
    void CreateFileStream();
    bool CheckLength();
    void FinishFileStream();
    void Fail(const std::string& error);
    void UpdateProgress();
    void Link();
    void Unlink();

    OrvelWebStream* m_Previous = nullptr;
    OrvelWebStream* m_Next = nullptr;
    std::atomic<int> m_BlocksInFlight{0};
    std::string m_CacheUrl;
    int m_CacheVersion = 0;
    int m_LevelsAvailable = 0;
    int m_ReferenceCount = 0;
    std::atomic<std::uint32_t> m_PayloadProcessed{0};
    int m_BundleInstanceID = 0;
    std::uint32_t m_ExpectedCrc = 0;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_HeaderConsumed{false};
    std::atomic<bool> m_Abort{false};
    std::atomic<bool> m_AllReceived{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Failed{false};
    std::string m_Error;
    WebStreamHeader m_Header;
    Thread m_Thread;
    bool m_ThreadJoined = false;
    std::unique_ptr<FileStream> m_FileStream;
    std::list<QueuedBlock> m_Queue;
    mutable Mutex m_QueueMutex;  // guards the queue, the error text and the cache URL
    WakeupEvent m_DataArrived;    // the decoder's poll ends early when data comes
    WakeupEvent m_BlockReleased;  // the feeder's wait ends early when a block is given back
};
