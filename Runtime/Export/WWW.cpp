/*
 * Connects a download to an optional web stream, reaching the stream code only through a table of
 * services that may be absent. FeedWebStreamData inspects the first bytes, creates a stream if the
 * header is recognised, and then passes on each new part of the data. Once a stream exists,
 * readiness, cache state and complete size are asked of it first, with the plain download's own
 * values as the fallback. The object is reference counted, and each coroutine wait holds a
 * reference until its delayed call leaves the queue.
 */
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWUpperServices.h"

#include <algorithm>

#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Threads/AtomicOps.h"


WWW::WWW(bool cached, int cacheVersion, std::uint32_t crc)
    : m_Cached(cached), m_CacheVersion(cacheVersion), m_ExpectedCRC(crc)
{
}

WWW::~WWW()
{
    // A stream is only ever made by the web-stream loader, whose table holds its release too.
    if (m_WebStream != nullptr)
        if (auto release = WWW_UPPER_SERVICE(releaseWebStream))
            release(*m_WebStream);
    m_WebStream = nullptr;
}

std::string WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

bool WWW::IsCached()
{
    if (m_WebStream != nullptr)
        if (auto isCached = WWW_UPPER_SERVICE(isWebStreamCached))
            return isCached(*m_WebStream);
    return m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    // The value is stored even without a stream, since FeedWebStreamData applies it to a stream
    // created later.
    m_ThreadPriority = priority;
    if (m_WebStream != nullptr)
        if (auto setPriority = WWW_UPPER_SERVICE(setDecoderPriority))
            setPriority(*m_WebStream, priority);
}

void WWW::FeedWebStreamData(WWW& www, bool allReceived)
{
    if (!www.m_StreamChecked)
    {
        // Without the web-stream loader in the program (reported once) every download is a plain one.
        auto parseHeader = WWW_UPPER_SERVICE(parseWebStreamHeader);
        if (parseHeader == nullptr)
        {
            www.m_StreamChecked = true;
            return;
        }
        // The partial data stays locked for as long as the raw pointer and size are in use, both
        // here and while feeding below.
        www.LockPartialData();
        const unsigned char* data = www.GetPartialData();
        const int result = parseHeader(data, data + std::max(0, www.GetPartialSize()));
        www.UnlockPartialData();
        // Result 2 settles the download as a plain one. Result 0 also ends the checking, even if
        // no stream could be created, so the header is not parsed again.
        if (result == 2)
            www.m_StreamChecked = true;
        else if (result == 0)
        {
            // The loader that recognised the header makes, holds and sets up its stream.
            auto create = WWW_UPPER_SERVICE(createWebStream);
            auto retain = WWW_UPPER_SERVICE(retainWebStream);
            auto setPriority = WWW_UPPER_SERVICE(setDecoderPriority);
            // All three services must exist before a stream is made, so one is never created that
            // could not be retained or given its priority. A cached download passes its URL and
            // version, an uncached one null and 0; the expected CRC goes along in both cases.
            OrvelWebStream* stream = create == nullptr || retain == nullptr || setPriority == nullptr ? nullptr
                : www.m_Cached ? create(www.GetUrl(), www.m_CacheVersion, www.m_ExpectedCRC)
                               : create(nullptr, 0, www.m_ExpectedCRC);
            if (stream != nullptr)
            {
                retain(*stream);
                www.m_WebStream = stream;
                setPriority(*stream, www.m_ThreadPriority);
            }
            www.m_StreamChecked = true;
        }
        // Result 1: too few bytes yet; the next delivery parses again from the first byte.
    }

    auto feed = www.m_WebStream != nullptr ? WWW_UPPER_SERVICE(feedDownloadData) : nullptr;
    if (feed != nullptr)
    {
        www.LockPartialData();
        // Only bytes beyond m_BytesFed are sent: if 100 were fed and 250 have arrived, the stream
        // gets 150 starting at offset 100. When the last delivery brings nothing new, an empty
        // feed still tells the stream that the data is complete.
        const std::int32_t size = www.GetPartialSize();
        if (size > www.m_BytesFed)
            feed(*www.m_WebStream, www.GetPartialData() + www.m_BytesFed, (unsigned int)(size - www.m_BytesFed),
                allReceived);
        else if (allReceived)
            feed(*www.m_WebStream, www.GetPartialData() + size, 0, true);
        www.m_BytesFed = size;
        www.UnlockPartialData();
    }
}

void WWW::AbortWebStream(WWW& www)
{
    if (www.m_WebStream != nullptr)
        if (auto abort = WWW_UPPER_SERVICE(abortDownload))
            abort(*www.m_WebStream);
}

// With a stream, finishing the download is not enough: the stream itself must report that it is
// ready.
bool WWW::IsDone(WWW& www)
{
    if (www.m_WebStream != nullptr)
        if (auto isReady = WWW_UPPER_SERVICE(isWebStreamReady))
            return isReady(*www.m_WebStream);
    return www.IsDownloadFinished();
}

double WWW::CalculateEta(std::int32_t size, std::int32_t expectedSize, double startTime, double now)
{
    if (size <= 0)
        return 0.0;
    const double left = std::max(0.0, (double)expectedSize - (double)size);
    const double bytesPerSecond = size / std::max(0.1, now - startTime);
    return left / bytesPerSecond;
}

double WWW::CalculateEta(std::int32_t size, std::int32_t expectedSize, double startTime)
{
    return CalculateEta(size, expectedSize, startTime, GetTimeSinceStartup());
}

std::int32_t WWW::GetWebStreamCompleteSize(WWW& www)
{
    if (www.m_WebStream != nullptr)
        if (auto completeSize = WWW_UPPER_SERVICE(getCompleteFileSize))
            return completeSize(*www.m_WebStream);
    return 0;
}

void WWW::Retain()
{
    AtomicIncrement(&m_ReferenceCount);
}

// The caller that drops the last reference deletes the object, so it must not be used after this
// call.
void WWW::Release()
{
    if (AtomicDecrement(&m_ReferenceCount) == 0)
        delete this;
}

std::int32_t WWW::GetReferenceCount() const
{
    return AtomicLoad(&m_ReferenceCount);
}

// --- Coroutine wait --------------------------------------------------------------------------

namespace
{
    // The record of one waiting coroutine, passed as user data to the delayed call. It owns one
    // reference to www and is freed by CleanupCoroutineWait.
    struct CoroutineWait
    {
        WWW* www;
        WWW::CoroutineCallback* callback;
        Object* object;
        void* userData;
        WWW::CoroutineCleanup* cleanup;
    };

    // Matches by record address, so finishing one wait leaves other waits on the same object
    // queued.
    int IsThisWait(void* callUserData, void* cancelUserData)
    {
        return callUserData == cancelUserData ? 1 : 0;
    }

    // Polled until the download is done or its waits are abandoned. An abandoned wait is removed
    // without calling the callback, but its clean-up still runs.
    void CheckCoroutineWait(Object* object, void* userData)
    {
        CoroutineWait* wait = static_cast<CoroutineWait*>(userData);
        const bool abandoned = wait->www->AreCoroutineWaitsAbandoned();
        if (!abandoned && !WWW::IsDone(*wait->www))
            return;
        if (!abandoned)
            wait->callback(object, wait->userData);
        // Removing the entry runs its clean-up, which frees the record.
        if (DelayedCallManager* manager = GetDelayedCallManager())
            manager->CancelCallDelayed(PPtr<Object>(object), &CheckCoroutineWait, &IsThisWait, wait);
    }

    // Runs when the entry leaves the queue: after the callback, or when the object went first.
    void CleanupCoroutineWait(void* userData)
    {
        CoroutineWait* wait = static_cast<CoroutineWait*>(userData);
        // This may delete the download, so www is not touched again. The caller's clean-up needs
        // the record's user data and therefore runs before the record is freed.
        wait->www->Release();
        if (wait->cleanup != nullptr)
            wait->cleanup(wait->userData);
        ORVEL_DELETE(wait, kMemNetwork);
    }
}

bool WWW::SetCoroutineCallback(WWW& www, CoroutineCallback* callback, Object* object, void* userData,
    CoroutineCleanup* cleanup)
{
    CoroutineWait* wait = ORVEL_NEW(CoroutineWait, kMemNetwork){ &www, callback, object, userData, cleanup };
    // The reference is taken before the call is queued, so the download outlives the wait even if
    // its other holders let go. CleanupCoroutineWait gives it back.
    www.Retain();
    // Due at once, repeating every time the dynamic passes run (a rate below 0), from the next
    // frame on.
    return CallDelayed(&CheckCoroutineWait, PPtr<Object>(object), 0.0f, wait, -1.0f, &CleanupCoroutineWait,
        DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame);
}

// Passes no match function or record, unlike CheckCoroutineWait, because the request concerns the
// object's waits as a whole and not a single one.
void WWW::CancelCoroutineCallbacks(Object& object)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(PPtr<Object>(&object), &CheckCoroutineWait, nullptr, nullptr);
}
