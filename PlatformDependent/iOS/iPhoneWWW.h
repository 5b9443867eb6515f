#pragma once
// iPhoneWWW: this platform's download, a URL connection (External/iOS/NSURLConnection) with a
// delegate that owns the receive buffer and the transfer state.
//
// Everything here runs on the main thread: the connection calls its delegate during turns of the
// main run loop, and requests are made by scripts and start-up on the main thread. So nothing is
// locked and the partial-data lock does nothing. The delegate outlives its owner when the
// connection still holds it; the owner's destructor stops the transfer first, so no delegate
// method runs after it (a release from another thread waits until the main thread is outside the
// connection).
//
// A download holds at most the download size limit (a process setting, 64 MB unless changed; well
// above any of the game's content): an answer announcing more is refused at its headers, a body
// that grows past it is stopped there, both with an error naming the limit. The receive buffer
// grows geometrically from what has arrived (twice the bytes so far, at least 16 KB), never beyond
// the announced length or the limit: an announced length buys no memory before the bytes come,
// and the largest copy of a growth is half the limit.
//
// Post data, also an empty array, makes a POST with the caller's headers; its length is written
// by the connection from the body, never as a header of ours.
//
// A "file" URL of this device is read from disk by the connection (no network, no credentials):
// it answers as a 200 without headers, and a missing or unreadable file ends with the
// connection's error text, as a failed download does.
//
// Credentials: a URL "scheme://user:password@host/..." is requested without them; they answer a
// server's challenge, and only one from the URL's own host and port. An "@" outside the authority
// (in the path or query) is part of the URL, not credentials.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "External/iOS/NSURLConnection.h"
#include "Runtime/Export/WWW.h"

class iPhoneWWW;

// Where "user[:password]@" lies in a URL: the authority (after "://", or from the start without
// one, up to the first "/", "?" or "#") up to and including its last "@". found is false when the
// authority has no "@".
struct URLCredentialsRange
{
    bool found = false;
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the "@"
};
URLCredentialsRange FindURLCredentials(const std::string& url);
// The URL with that range removed.
std::string URLWithoutCredentials(const std::string& url);

class ConnectionDelegate : public NSURLConnectionDelegate
{
public:
    ConnectionDelegate();
    ~ConnectionDelegate() override;  // frees data and error

    // Reads user and password (up to 255 characters each) from the URL's credentials; fields the
    // URL does not give keep their content.
    void parseUserAndPassword(const char* url);
    // The host and port that may receive the credentials (those of the URL, credentials removed).
    void setCredentialHost(const std::string& urlWithoutCredentials);

    void didReceiveResponse(NSURLConnection& connection, const NSHTTPURLResponse& response) override;
    void didReceiveData(NSURLConnection& connection, const std::uint8_t* bytes, std::size_t length) override;
    void didFinishLoading(NSURLConnection& connection) override;
    void didFailWithError(NSURLConnection& connection, const NSError& error) override;
    bool canAuthenticateAgainstProtectionSpace(NSURLConnection&, const NSURLProtectionSpace&) override { return true; }
    void didReceiveAuthenticationChallenge(NSURLConnection& connection, NSURLAuthenticationChallenge& challenge) override;
    void didSendBodyData(NSURLConnection& connection, long long bytesWritten, long long totalBytesWritten,
        long long totalBytesExpectedToWrite) override;

    // Ends the transfer with an owned copy of the text as its error (logged when asked).
    void FinishWithError(NSURLConnection* connection, const char* text, bool log);

    bool finished = false;        // complete, failed, refused by status or cancelled
    bool uploadFinished = false;  // the response has begun
    bool aborted = false;         // cancelled by the owner
    char* data = nullptr;         // receive buffer (C heap)
    char* error = nullptr;        // owned UTF-8 text, null while there is none
    char user[256] = {};
    char passwd[256] = {};
    double eta;
    unsigned long estimated_size = 0;
    unsigned long alloc_size = 2;
    unsigned long size = 0;
    float uploadProgress = 0.0f;
    double startTime = 0.0;
    std::string header;           // "Name: value\n" per response header
    iPhoneWWW* www = nullptr;     // cleared when the owner is destroyed

    std::string credentialHost;
    int credentialPort = 0;
    int reallocations = 0;        // growths of the receive buffer
};

class iPhoneWWW : public WWW
{
public:
    // postLength -1 (or 0) means no post data; headers are only sent with post data.
    iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
        int cacheVersion, std::uint32_t crc);

    const std::uint8_t* GetData() override;
    const std::uint8_t* GetPartialData() override;
    std::int32_t GetSize() override;
    std::int32_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override;
    std::string GetResponseHeaders() override;
    bool HasFinished() override;
    void FinishWebStream() override;
    Type GetType() override { return kPlainDownload; }
    bool IsDownloadFinished() override;
    std::int32_t GetExpectedSize() override;

    // Growths of the receive buffer so far (benchmarks and tests).
    int GetReceiveBufferReallocations() const { return m_Delegate->reallocations; }

    // Test injector: the receive buffer's reallocation (null restores realloc).
    static void SetReceiveBufferReallocatorForTesting(void* (*reallocate)(void*, std::size_t));

    // The download size limit (bytes, at least 1, at most 2^31 - 1), for the downloads made after.
    static constexpr std::size_t kDefaultDownloadSizeLimit = 64u * 1024u * 1024u;
    static void SetDownloadSizeLimit(std::size_t bytes);
    static std::size_t GetDownloadSizeLimit();

    static const char* const kCancelledError;   // "WWW: the request was cancelled"
    static const char* const kOutOfMemoryError; // "WWW: out of memory"

protected:
    ~iPhoneWWW() override;

private:
    std::shared_ptr<ConnectionDelegate> m_Delegate;
    std::shared_ptr<NSURLConnection> m_Connection;
    std::string m_Url;  // without credentials
};
