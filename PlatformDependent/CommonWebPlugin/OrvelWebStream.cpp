/*
 * Decodes a streamed web file on a thread of its own while it downloads. FeedDownloadData packs
 * the bytes into blocks on m_Queue; the decoder thread parses the header from the first block,
 * creates the matching file stream and feeds it the payload. On the main thread, UpdateProgress
 * compares the bytes produced with the header's level table and sets m_Ready. WebStreamLock covers
 * what these threads share about header and file stream, m_QueueMutex the queue, error text and
 * cache URL; where both are held, WebStreamLock comes first. The feeder ends with allReceived or
 * AbortDownload, since the decoder otherwise keeps waiting.
 */
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/AssetBundle.h"
#include "PlatformDependent/CommonWebPlugin/DiskCacheFileStream.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Export/WWWUpperServices.h"


namespace
{
    // The decoder's poll and the feeder's wait; both end early on a wake-up.
    constexpr double kPollSeconds = 0.05;

    // Guards the update list, every stream's reference count and the replacement of file streams.
    Mutex& WebStreamLock()
    {
        // UpdateAllStreams holds this lock while UpdateProgress and Unlink take it again on the
        // same thread, so it depends on Mutex being re-entrant. As a function static it is built
        // on first use, whatever the order of static initialisation.
        static Mutex lock;
        return lock;
    }

    // Head of a circular, doubly linked list, null when the list is empty. A stream whose m_Next
    // is null is not listed; a lone stream points to itself.
    OrvelWebStream* gFirstListed = nullptr;

    // Free 128 KB blocks shared by every stream.
    struct WebStreamBlockPool
    {
        Mutex mutex;
        std::vector<std::uint8_t*> blocks;

        ~WebStreamBlockPool() { Clear(); }
        // Runs from the player's clean-up and again from the destructor; emptying the list after
        // the frees makes the second run harmless.
        void Clear()
        {
            Mutex::AutoLock lock(mutex);
            for (std::uint8_t* block : blocks)
                std::free(block);
            blocks.clear();
        }
    };

    WebStreamBlockPool& BlockPool()
    {
        static WebStreamBlockPool pool;
        return pool;
    }

    void CleanupWebStreamBlockPool()
    {
        BlockPool().Clear();
    }

    const bool gBlockPoolRegistered = RegisterInitCleanupPair(nullptr, &CleanupWebStreamBlockPool);
}

OrvelWebStream::OrvelWebStream(const char* url, int version, std::uint32_t crc)
    : m_CacheUrl(url != nullptr ? url : ""), m_CacheVersion(version), m_ExpectedCrc(crc)
{
    // The thread starts last because DecoderLoop uses this object from its first instruction.
    Link();
    m_Thread.SetName("Web stream decoder");
    m_Thread.Run(&OrvelWebStream::DecoderThreadMain, this);
}

OrvelWebStream::~OrvelWebStream()
{
    // Off the update list first, so no frame update reaches a stream being taken apart.
    Unlink();
    // The flag is set before the signals so that a woken thread sees it. The join must come before
    // the file stream is reset, because the decoder uses m_FileStream without a lock.
    m_Abort.store(true);
    m_DataArrived.Signal();
    m_BlockReleased.Signal();
    m_Thread.WaitForExit(false);
    {
        Mutex::AutoLock lock(WebStreamLock());
        m_FileStream.reset();
    }
    std::list<QueuedBlock> queue;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        queue.swap(m_Queue);
    }
    // The decoder is gone, so blocks it never took are handed back here to the pool the other
    // streams share.
    for (const QueuedBlock& queued : queue)
        ReleaseBlock(queued.block);
}

void OrvelWebStream::Retain()
{
    Mutex::AutoLock lock(WebStreamLock());
    ++m_ReferenceCount;
}

void OrvelWebStream::Release()
{
    // The delete happens after the lock is dropped: the destructor joins the decoder thread, which
    // takes WebStreamLock to store the header or create a file stream, so deleting under the lock
    // could deadlock.
    bool destroy = false;
    {
        Mutex::AutoLock lock(WebStreamLock());
        destroy = --m_ReferenceCount <= 0;
    }
    if (destroy)
        delete this;
}

int OrvelWebStream::GetReferenceCount() const
{
    Mutex::AutoLock lock(WebStreamLock());
    return m_ReferenceCount;
}

// --- Update list -----------------------------------------------------------------------------

void OrvelWebStream::Link()
{
    Mutex::AutoLock lock(WebStreamLock());
    // Linking a listed stream again would corrupt the ring, so a second call does nothing.
    if (m_Next != nullptr)
        return;
    if (gFirstListed == nullptr)
    {
        m_Previous = m_Next = this;
        gFirstListed = this;
    }
    else
    {
        // Inserts before the head, which is the tail of the ring. With A and B listed, adding C
        // gives B.next = C, C.next = A and A.previous = C, so a walk from the head visits A, B, C.
        m_Next = gFirstListed;
        m_Previous = gFirstListed->m_Previous;
        m_Previous->m_Next = this;
        gFirstListed->m_Previous = this;
    }
}

void OrvelWebStream::Unlink()
{
    Mutex::AutoLock lock(WebStreamLock());
    // UpdateProgress may have unlinked the stream already when the destructor calls this, so an
    // unlisted stream is accepted.
    if (m_Next == nullptr)
        return;
    if (m_Next == this)
        gFirstListed = nullptr;
    else
    {
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        if (gFirstListed == this)
            gFirstListed = m_Next;
    }
    // Null links are what Link and IsListed read as "not listed".
    m_Previous = m_Next = nullptr;
}

bool OrvelWebStream::IsListed() const
{
    Mutex::AutoLock lock(WebStreamLock());
    return m_Next != nullptr;
}

void OrvelWebStream::UpdateAllStreams()
{
    // Streams of bundles destroyed since the last frame are released (their files closed first).
    AssetBundle::SettleDestroyedBundles();
    // Taken after the releases above, since destroying a stream waits for a decoder thread that
    // may need this lock.
    Mutex::AutoLock lock(WebStreamLock());
    if (gFirstListed == nullptr)
        return;
    // A stream may unlink itself while it updates, so the next one is taken first.
    std::vector<OrvelWebStream*> listed;
    OrvelWebStream* stream = gFirstListed;
    do
    {
        listed.push_back(stream);
        stream = stream->m_Next;
    } while (stream != gFirstListed);
    for (OrvelWebStream* each : listed)
        each->UpdateProgress();
}

// --- Feeding ---------------------------------------------------------------------------------

std::uint8_t* OrvelWebStream::AcquireBlock()
{
    // The count only ever goes up to the limit, so it never reads above it.
    for (;;)
    {
        // The ticket is taken before the count is read, so a block released between the check and
        // the wait still ends the wait.
        const WakeupEvent::Ticket ticket = m_BlockReleased.GetTicket();
        int count = m_BlocksInFlight.load();
        // A failed exchange reloads count, so the limit is tested against the current value before
        // another try.
        while (count < kWebStreamMaxBlocksInFlight &&
               !m_BlocksInFlight.compare_exchange_weak(count, count + 1))
        {
        }
        if (count < kWebStreamMaxBlocksInFlight)
            break;
        // With no slot free, a failed or aborted stream gives null instead of waiting. Fail does
        // not signal this event itself, and the timed wait bounds how long that goes unnoticed.
        if (m_Failed.load() || m_Abort.load())
            return nullptr;
        m_BlockReleased.WaitAfter(ticket, kPollSeconds);
    }
    WebStreamBlockPool& pool = BlockPool();
    {
        Mutex::AutoLock lock(pool.mutex);
        if (!pool.blocks.empty())
        {
            std::uint8_t* block = pool.blocks.back();
            pool.blocks.pop_back();
            return block;
        }
    }
    std::uint8_t* block = static_cast<std::uint8_t*>(std::malloc(kWebStreamBlockSize));
    // The slot was counted before the allocation, so it is given back when there is no block to
    // fill it.
    if (block == nullptr)
        m_BlocksInFlight.fetch_sub(1);
    return block;
}

void OrvelWebStream::ReleaseBlock(std::uint8_t* block)
{
    // The slot is freed before the signal, so a woken feeder can claim it. A feeder that gets in
    // before the block reaches the pool may allocate a new one; the size test below keeps the pool
    // bounded regardless.
    m_BlocksInFlight.fetch_sub(1);
    WebStreamBlockPool& pool = BlockPool();
    {
        Mutex::AutoLock lock(pool.mutex);
        if (pool.blocks.size() < kWebStreamPoolKeeps)
        {
            pool.blocks.push_back(block);
            block = nullptr;
        }
    }
    std::free(block);
    m_BlockReleased.Signal();
}

int OrvelWebStream::GetPooledBlockCount()
{
    WebStreamBlockPool& pool = BlockPool();
    Mutex::AutoLock lock(pool.mutex);
    return (int)pool.blocks.size();
}

void OrvelWebStream::FeedDownloadData(const std::uint8_t* data, std::uint32_t length, bool allReceived)
{
    // Fills whole blocks in download order. With 131072-byte blocks, 300000 bytes on an empty
    // queue become 131072, 131072 and 37856; the next call tops up the last one with up to 93216
    // bytes. Order holds only if one thread feeds at a time.
    while (length > 0)
    {
        QueuedBlock target{0, nullptr};
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (!m_Queue.empty() && m_Queue.back().fill < kWebStreamBlockSize)
            {
                // The partial block leaves the queue while it is filled, so the copy needs no lock
                // and the decoder cannot take it half written.
                target = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (target.block == nullptr)
        {
            target.block = AcquireBlock();
            if (target.block == nullptr)
                break;
        }
        const std::uint32_t piece = std::min<std::uint32_t>(kWebStreamBlockSize - target.fill, length);
        std::memcpy(target.block + target.fill, data, piece);
        target.fill += (std::int32_t)piece;
        data += piece;
        length -= piece;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            m_Queue.push_back(target);
        }
        m_DataArrived.Signal();
    }
    if (allReceived)
    {
        // Set after the last block is queued: the decoder takes it to mean that the queue holds
        // all remaining data, so nothing may be fed afterwards. A call with length 0 can deliver
        // just this mark.
        m_AllReceived.store(true);
        m_DataArrived.Signal();
    }
}

void OrvelWebStream::AbortDownload()
{
    // A stream that has already finished keeps its result, and an earlier error text is not
    // replaced.
    if (!m_Finished.load() && !m_Failed.load())
    {
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (m_Error.empty())
                m_Error = "The download ended before the whole file was received.";
        }
        m_Failed.store(true);
    }
    m_Abort.store(true);
    m_DataArrived.Signal();
    m_BlockReleased.Signal();
}

std::list<std::int32_t> OrvelWebStream::GetQueuedFills() const
{
    Mutex::AutoLock lock(m_QueueMutex);
    std::list<std::int32_t> fills;
    for (const QueuedBlock& queued : m_Queue)
        fills.push_back(queued.fill);
    return fills;
}

// --- Decoder thread --------------------------------------------------------------------------

void* OrvelWebStream::DecoderThreadMain(void* self)
{
    static_cast<OrvelWebStream*>(self)->DecoderLoop();
    return nullptr;
}

void OrvelWebStream::DecoderLoop()
{
    // Takes full blocks as they arrive and a partial one only once everything is received. Fills
    // of 131072 and 37856 mean the first is decoded now while the second waits, as the feeder may
    // still add to it.
    while (!m_Abort.load())
    {
        // The ticket comes first so that data arriving during the checks ends the wait below.
        // allReceived is read before the queue: if it is true, an empty queue really is the end,
        // whereas the reverse order could miss a block queued in between.
        const WakeupEvent::Ticket ticket = m_DataArrived.GetTicket();
        const bool allReceived = m_AllReceived.load();
        for (;;)
        {
            QueuedBlock next{0, nullptr};
            {
                Mutex::AutoLock lock(m_QueueMutex);
                if (m_Queue.empty())
                {
                    if (!allReceived)
                        break;
                }
                else if (m_Queue.front().fill < kWebStreamBlockSize && !allReceived)
                    break;
                else
                {
                    next = m_Queue.front();
                    m_Queue.pop_front();
                }
            }
            if (next.block == nullptr)
            {
                // Everything was received and consumed.
                if (CheckLength())
                    FinishFileStream();
                return;
            }
            const int processed = ProcessBlock(next.block, (std::uint32_t)next.fill);
            ReleaseBlock(next.block);
            if (processed == 0)
                return;
            // Checked after every block so that an abort does not have to wait for the rest of the
            // queue.
            if (m_Abort.load())
                break;
        }
        if (m_Abort.load())
            break;
        m_DataArrived.WaitAfter(ticket, kPollSeconds);
    }
    // Reached by an abort: the file stream is still finished, even though its payload may be
    // incomplete.
    if (m_FileStream != nullptr && !m_Finished.load())
        FinishFileStream();
    m_Finished.store(true);
}

void OrvelWebStream::Fail(const std::string& error)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // The text is stored before m_Failed is raised, so a thread that sees the flag finds the
        // message.
        m_Error = error;
    }
    m_Failed.store(true);
}

int OrvelWebStream::ProcessBlock(const std::uint8_t* block, std::uint32_t length)
{
    if (!m_HeaderConsumed.load())
    {
        WebStreamHeader header;
        // The whole header must lie in the first block. That block is full unless the download is
        // already complete, so "more bytes are needed" is a failure here too.
        if (ParseHeader(header, block, block + length) != 0)
        {
            Fail("Invalid Orvel Web File (Can't parse header).");
            m_Abort.store(true);
            return 0;
        }
        {
            Mutex::AutoLock lock(WebStreamLock());
            m_Header = header;
        }
        // Raised after the header is stored, so a thread that sees the flag can read m_Header
        // under the lock.
        m_HeaderConsumed.store(true);
        block += header.headerSize;
        length -= header.headerSize;
    }
    bool created = false;
    if (m_FileStream == nullptr)
    {
        CreateFileStream();
        if (m_FileStream == nullptr)
            return 0;
        created = true;
    }
    // Runs without WebStreamLock, so decoding does not hold up the frame update. The unlocked
    // pointer is fine here because, until the join, this thread alone replaces m_FileStream.
    m_FileStream->Feed(block, length);
    if (m_FileStream->HasError())
    {
        // The switch to memory is possible only for the block that created the stream: it still
        // holds the whole payload so far. Earlier blocks have gone back to the pool and could not
        // be fed again.
        if (created && !GetCacheUrl().empty() && m_FileStream->FailedOnCache())
        {
            // The cache cannot take this download: go on in memory without caching.
            {
                Mutex::AutoLock lock(WebStreamLock());
                m_FileStream->Finish();
                m_FileStream.reset();
                Mutex::AutoLock queueLock(m_QueueMutex);
                // An empty URL makes CreateFileStream choose a stream in memory and
                // OrvelWebStreamIsCached report false.
                m_CacheUrl.clear();
            }
            CreateFileStream();
            if (m_FileStream != nullptr)
            {
                m_FileStream->Feed(block, length);
                if (!m_FileStream->HasError())
                {
                    m_PayloadProcessed.fetch_add(length);
                    return 1;
                }
            }
            // CreateFileStream has already recorded its own error. Otherwise the new stream's
            // error is reported below.
            if (m_FileStream == nullptr)
                return 0;
        }
        Fail(m_FileStream->GetError());
        FinishFileStream();
        return 0;
    }
    // Counts payload bytes as downloaded, without the header; for a compressed file this is not
    // the uncompressed size.
    m_PayloadProcessed.fetch_add(length);
    return 1;
}

void OrvelWebStream::CreateFileStream()
{
    Mutex::AutoLock lock(WebStreamLock());
    if (!m_Header.complete)
        return;
    const std::string cacheUrl = GetCacheUrl();
    if (m_Header.compressed)
    {
        if (cacheUrl.empty())
            m_FileStream = std::make_unique<CompressedFileStreamMemory>();
        else
            m_FileStream = std::make_unique<CompressedFileStreamDiskCache>(cacheUrl, m_CacheVersion);
    }
    else
    {
        // A stored payload's size comes from the complete file size, which stream version 1
        // does not have.
        if (m_Header.completeFileSize < m_Header.headerSize || m_Header.streamVersion < 2)
        {
            Fail("Invalid Orvel Web File (Can't parse header).");
            m_Finished.store(true);
            m_Abort.store(true);
            return;
        }
        std::unique_ptr<UncompressedFileStream> stream;
        if (cacheUrl.empty())
            stream = std::make_unique<UncompressedFileStream>();
        else
            stream = std::make_unique<UncompressedFileStreamDiskCache>(cacheUrl, m_CacheVersion);
        // For a complete file of 5000 bytes with a 60-byte header, the payload is 4940 bytes.
        // CheckLength later compares the bytes received with this total.
        stream->SetTotalSize(m_Header.completeFileSize - m_Header.headerSize);
        m_FileStream = std::move(stream);
    }
    m_FileStream->SetExpectedCrc(m_ExpectedCrc);
}

bool OrvelWebStream::CheckLength()
{
    if (m_FileStream == nullptr)
    {
        // Everything arrived without a complete header.
        if (!m_Failed.load())
            Fail("Bad file length.");
        m_Finished.store(true);
        return false;
    }
    // An existing failure is kept rather than replaced by a length error; the caller then finishes
    // the file stream as usual.
    if (m_FileStream->GetProcessedSize() != m_FileStream->GetTotalSize() && !m_Failed.load())
    {
        Fail("Bad file length.");
        m_FileStream->Finish();
        m_Finished.store(true);
        return false;
    }
    return true;
}

void OrvelWebStream::FinishFileStream()
{
    m_FileStream->Finish();
    // Finishing can raise an error of its own. It is passed on before m_Finished is set, so
    // IsReady cannot report a finished stream whose late error is still unknown.
    if (m_FileStream->HasError())
        Fail(m_FileStream->GetError());
    m_Finished.store(true);
}

// --- Main thread -----------------------------------------------------------------------------

void OrvelWebStream::UpdateProgress()
{
    Mutex::AutoLock lock(WebStreamLock());
    if (m_Failed.load() || m_FileStream == nullptr || !m_HeaderConsumed.load())
        return;
    const int levelCount = (int)m_Header.levels.size();
    if (m_LevelsAvailable >= levelCount)
    {
        Unlink();
        return;
    }
    const std::uint32_t processed = m_FileStream->GetProcessedSize();
    int candidate = m_LevelsAvailable;
    // Counts the levels whose data is fully produced. With ends at 1000, 5000 and 9000 and 6000
    // bytes processed, candidate becomes 2; the third level waits for a later frame.
    while (candidate < levelCount && m_Header.levels[candidate].uncompressedEnd <= processed)
        ++candidate;
    if (candidate == m_LevelsAvailable)
        return;
    const int kind = m_FileStream->GetKind();
    if (kind == FileStream::kCompressedMemory || kind == FileStream::kUncompressedMemory)
    {
        // A failed read leaves m_LevelsAvailable unchanged, so the next frame tries again; passing
        // false keeps that attempt from leaving an error on the stream.
        if (m_FileStream->TryReadDirectory(false) == 0)
            return;
        m_LevelsAvailable = candidate;
    }
    else
    {
        // The disk cache kinds make no level available until the decoder has finished, however
        // much has been processed.
        if (!m_Finished.load())
            return;
        m_LevelsAvailable = candidate;
    }
    // With levelsBeforeReady at 2, the stream becomes ready once two levels are available, even if
    // more are still to come.
    m_Ready.store(m_LevelsAvailable >= (int)m_Header.levelsBeforeReady);
    if (m_LevelsAvailable >= levelCount)
        Unlink();
}

// Blocks until the decoder thread ends, so the download must be complete, failed or aborted. The
// update then runs at once instead of at the next frame.
void OrvelWebStream::WaitForDecoderAndUpdate()
{
    if (!m_ThreadJoined)
    {
        m_Thread.WaitForExit(false);
        m_ThreadJoined = true;
    }
    UpdateProgress();
}

bool OrvelWebStream::IsReady() const
{
    // A failure counts as ready so that callers stop waiting and can fetch the error. With an
    // expected CRC, levels alone are not enough: the stream must also have finished, when its last
    // errors are known.
    if (m_Failed.load())
        return true;
    if (m_ExpectedCrc != 0)
        return m_Finished.load() && m_Ready.load();
    return m_Ready.load();
}

void OrvelWebStream::SetDecoderPriority(int priority)
{
    m_Thread.SetPriority(priority);
}

std::string OrvelWebStream::GetError() const
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Error;
}

std::string OrvelWebStream::GetCacheUrl() const
{
    // Returned as a copy under the lock because the decoder thread may clear the URL when it gives
    // up on the cache.
    Mutex::AutoLock lock(m_QueueMutex);
    return m_CacheUrl;
}

// --- Entry points ----------------------------------------------------------------------------

void UpdateWebStreams()
{
    OrvelWebStream::UpdateAllStreams();
}

int OrvelWebStreamParseHeader(const unsigned char* begin, const unsigned char* end)
{
    WebStreamHeader header;
    return OrvelWebStream::ParseHeader(header, begin, end);
}

OrvelWebStream* OrvelWebStreamCreate(const char* url, int version, unsigned int crc)
{
    return new OrvelWebStream(url, version, crc);
}

void OrvelWebStreamRetain(OrvelWebStream& stream)
{
    stream.Retain();
}

void OrvelWebStreamRelease(OrvelWebStream& stream)
{
    stream.Release();
}

void OrvelWebStreamFeedDownloadData(OrvelWebStream& stream, const unsigned char* bytes,
    unsigned int length, bool allReceived)
{
    stream.FeedDownloadData(bytes, length, allReceived);
}

void OrvelWebStreamAbortDownload(OrvelWebStream& stream)
{
    stream.AbortDownload();
}

bool OrvelWebStreamIsReady(OrvelWebStream& stream)
{
    return stream.IsReady();
}

void OrvelWebStreamWaitForDecoderAndUpdate(OrvelWebStream& stream)
{
    stream.WaitForDecoderAndUpdate();
}

void OrvelWebStreamSetDecoderPriority(OrvelWebStream& stream, int priority)
{
    stream.SetDecoderPriority(priority);
}

int OrvelWebStreamGetCompleteFileSize(OrvelWebStream& stream)
{
    // Gives 0 until the decoder has stored the header, so callers must be ready for an unknown
    // size.
    if (!stream.IsHeaderConsumed())
        return 0;
    Mutex::AutoLock lock(WebStreamLock());
    return (int)stream.GetHeader().completeFileSize;
}

bool OrvelWebStreamIsCached(OrvelWebStream& stream)
{
    // Can change from true to false during a download, when the first block cannot be cached and
    // decoding goes on in memory.
    return !stream.GetCacheUrl().empty();
}

namespace
{
    // Each frame makes the streams' newly downloaded data available, after the time update.
    const bool gOrvelWebStreamPlayerLoopStepRegistered = RegisterPlayerLoopStep(kPlayerLoopUpdateWebStreams, &UpdateWebStreams);

    // Downloads (below this library) recognise streamed web files and feed their streams through
    // their table.
    const bool gWWWServicesFilled = [] {
        // The lambda runs during static initialisation, so the table is filled without an explicit
        // call; its result only gives the constant a value.
        WWWUpperServices& services = GetWWWUpperServices();
        services.parseWebStreamHeader = &OrvelWebStreamParseHeader;
        services.createWebStream = &OrvelWebStreamCreate;
        services.retainWebStream = &OrvelWebStreamRetain;
        services.releaseWebStream = &OrvelWebStreamRelease;
        services.feedDownloadData = &OrvelWebStreamFeedDownloadData;
        services.abortDownload = &OrvelWebStreamAbortDownload;
        services.isWebStreamReady = &OrvelWebStreamIsReady;
        services.waitForDecoderAndUpdate = &OrvelWebStreamWaitForDecoderAndUpdate;
        services.setDecoderPriority = &OrvelWebStreamSetDecoderPriority;
        services.getCompleteFileSize = &OrvelWebStreamGetCompleteFileSize;
        services.isWebStreamCached = &OrvelWebStreamIsCached;
        return true;
    }();
}
