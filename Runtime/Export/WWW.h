#pragma once
// WWW: the engine's download object, behind every scripted web request and the start-up report.
//
// The class is abstract. The platform's subclass (iPhoneWWW, made by WWW::Create) carries out the
// transfer and answers the data, size, progress and error operations; this base holds what every
// platform shares:
// - the web stream: a download whose first bytes are a streamed web file header gets one, fed
//   with the bytes as they arrive (FeedWebStreamData), so bundles decode while they download;
//   one that is not stays a plain download;
// - the cache settings given at creation (handed to that stream) and the decoder's priority;
// - a reference count, changed atomically, starting at 1 (the creator's). Scripts' holders,
//   coroutine waits and audio clips streaming from a download each hold one; the last Release
//   deletes the object, from whichever thread releases it;
// - the coroutine wait (SetCoroutineCallback): a delayed call that resumes a coroutine once the
//   download is done.
//
// Threads: the transfer operations and the coroutine wait belong to the main thread; Retain and
// Release may come from any thread. FeedWebStreamData runs on the thread that receives the data,
// bracketed by the subclass's partial-data lock (on this platform everything arrives on the main
// thread and the lock does nothing).
//
// How to use it (the managed WWW class sits on exactly this):
//     WWW* www = WWW::Create(url, post, postLength, headers);   // count 1: the caller's
//     ... each frame: WWW::IsDone(*www), www->GetProgress(), www->GetError() ...
//     once done: www->GetData() / www->GetSize() (bytes stay owned by www), GetResponseHeaders()
//     www->Release();                                           // never delete it
// A failed request is done with GetError() set; the bytes received before the failure stay
// readable. Cancel() ends a running request at once, with an error saying so.

#include <cstdint>
#include <map>
#include <string>

class AudioClip;
class Object;
class OrvelWebStream;

// Request headers: name to value, sent in the map's key order.
typedef std::map<std::string, std::string> WWWHeaders;

class WWW
{
public:
    enum Type
    {
        kPlainDownload = 1,
        kCachedDownload = 2
    };

    // A download through the platform's subclass (with postLength -1 or 0: a GET, headers not
    // sent). The fifth argument is not used. Scripted requests and the report pass cached false,
    // version 0, crc 0.
    static WWW* Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
        bool unused = false, bool cached = false, int cacheVersion = 0, std::uint32_t crc = 0);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // --- Answered by the platform's subclass ---
    // The received bytes (the whole body once finished); owned by the download.
    virtual const std::uint8_t* GetData() = 0;
    virtual const std::uint8_t* GetPartialData() = 0;
    virtual std::int32_t GetSize() = 0;
    virtual std::int32_t GetPartialSize() = 0;
    // Estimated seconds left (0 once finished).
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // Ends the request now; it finishes with an error saying it was cancelled.
    virtual void Cancel() = 0;
    // Fraction of the body received (0 while the length is unknown), at most 1.
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // The error text, or null while there is none.
    virtual const char* GetError() = 0;
    // The request URL, without a user name and password.
    virtual const char* GetUrl() = 0;
    // "Name: value\n" per response header.
    virtual std::string GetResponseHeaders();
    virtual bool HasFinished() = 0;
    // Waits for the web stream's decoder to end by itself, then integrates what it completed.
    virtual void FinishWebStream() = 0;
    virtual bool HasCrossDomainAccess() { return true; }
    virtual Type GetType() = 0;
    virtual OrvelWebStream* GetWebStream() { return m_WebStream; }
    // With a web stream: whether it writes to the download cache; without: the cached setting.
    virtual bool IsCached();
    // Priority class of the web stream's decoder thread (2 normal), kept for a stream made later.
    virtual void SetThreadPriority(int priority);
    virtual bool IsDownloadFinished() = 0;
    // The body's length from the response, else the web stream's complete size, else 0.
    virtual std::int32_t GetExpectedSize() = 0;

    int GetThreadPriority() const { return m_ThreadPriority; }
    std::int32_t GetCacheVersion() const { return m_CacheVersion; }
    std::uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    bool IsStreamChecked() const { return m_StreamChecked; }

    // The clip streaming from this download, null when none (the clip clears it when destroyed).
    AudioClip* GetAudioClip() const { return m_AudioClip; }
    void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }

    // --- Shared routines ---
    // Called by the subclass after each delivery of data (allReceived false) and once when the
    // transfer has completed (true): recognises a streamed web file and feeds its stream.
    static void FeedWebStreamData(WWW& www, bool allReceived);
    // Tells the web stream, when there is one, that no more bytes will come (a failed or
    // cancelled download), so that its decoder does not wait for ever.
    static void AbortWebStream(WWW& www);
    // With a web stream: whether it is ready; without: whether the download has finished.
    static bool IsDone(WWW& www);
    // Seconds left: max(0, expected - size) / (size / max(0.1, now - startTime)), with now from
    // GetTimeSinceStartup; 0 when nothing has arrived yet.
    static double CalculateEta(std::int32_t size, std::int32_t expectedSize, double startTime);
    static double CalculateEta(std::int32_t size, std::int32_t expectedSize, double startTime, double now);
    // The web stream header's complete file size once the stream has read it, else 0.
    static std::int32_t GetWebStreamCompleteSize(WWW& www);

    void Retain();
    // The last release deletes the download.
    void Release();
    std::int32_t GetReferenceCount() const;

    // Coroutine wait: once the download is done, callback(object, userData) runs once on the
    // main thread, from the delayed-call passes of every frame; afterwards, or when the object
    // is destroyed first, cleanup(userData) runs once. The wait holds its own reference to the
    // download. False (cleanup run at once) when there is no delayed-call manager.
    typedef void CoroutineCallback(Object* object, void* userData);
    typedef void CoroutineCleanup(void* userData);
    static bool SetCoroutineCallback(WWW& www, CoroutineCallback* callback, Object* object, void* userData,
        CoroutineCleanup* cleanup);
    // Ends every coroutine wait registered for the object, running each one's cleanup.
    static void CancelCoroutineCallbacks(Object& object);
    // From now on the download resumes no waiting coroutine: each wait ends at its next check
    // with its cleanup alone (the scripts' holder let go of the request). Main thread.
    void AbandonCoroutineWaits() { m_CoroutineWaitsAbandoned = true; }
    bool AreCoroutineWaitsAbandoned() const { return m_CoroutineWaitsAbandoned; }

protected:
    WWW(bool cached, int cacheVersion, std::uint32_t crc);
    virtual ~WWW();

    std::string m_ResponseHeaders;

private:
    OrvelWebStream* m_WebStream = nullptr;  // one reference held
    bool m_StreamChecked = false;
    std::int32_t m_BytesFed = 0;
    AudioClip* m_AudioClip = nullptr;
    bool m_Cached;
    std::int32_t m_CacheVersion;
    std::uint32_t m_ExpectedCRC;
    int m_ThreadPriority = 2;
    bool m_CoroutineWaitsAbandoned = false;
    volatile std::int32_t m_ReferenceCount = 1;
};
