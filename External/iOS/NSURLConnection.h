#pragma once
// URL loading: HTTP and HTTPS requests carried out in the background of the main run loop, each
// reporting to a delegate on the main thread.
//
// Transfers run over libcurl. All of them share one multi handle that only the main thread drives:
// a watcher thread waits on the transfers' sockets and on libcurl's timer and, when something is
// ready, posts one task to the main run loop (in the common modes, so the frame's tracking-mode
// slices and the default-mode loop both serve it). That task performs what is ready and calls the
// delegates, so every delegate method runs on the main thread during a turn of the run loop, as
// the platform's connections do. The watcher never touches libcurl; the alternative, a thread that
// performs the transfers itself, lost because every delegate would then need a lock.
//
// What the platform does and this layer does too: redirects are followed (at most
// kMaximumRedirects, to http and https only); the response is announced once, for the final
// answer, before its body; a "401" answer carrying "WWW-Authenticate" is offered to the delegate
// as a challenge, and a credential it gives restarts the request once with that user and password.
// Server trust is libcurl's peer and host verification against the system's authorities, or the
// file set with setTrustedCertificatesFile; an untrusted server fails the connection and is never
// offered to the delegate as a challenge. "http" and "https" URLs are loaded over the network,
// "file" URLs of this device's files by a local read (see below); every other scheme fails.
//
// A "file" URL ("file:///absolute/path" or "file://localhost/absolute/path", percent escapes
// decoded, a query or fragment ignored) is read from disk at the next turn of the run loop: no
// network, no redirects, no challenges, no credentials. It answers once with status 200, the URL
// as given, no header fields and the file's length, then the bytes and didFinishLoading. A file
// that does not exist, a folder, a file that cannot be read and a URL naming another host fail
// through didFailWithError with the codes below and a text naming the path.
//
// Not done: caching, cookies, content decoding, persistent credentials.
//
// start, cancel and the delegate's answers are for the main thread; cancel may also come from
// another thread (it then waits until the main thread is outside the transfers).

#include "External/iOS/NSError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using NSHTTPHeaderFields = std::vector<std::pair<std::string, std::string>>;

struct NSURLRequest
{
    std::string url;
    std::string httpMethod = "GET";
    std::vector<std::uint8_t> httpBody;
    NSHTTPHeaderFields headerFields;  // in the order they were set
    double timeoutInterval = 60.0;    // seconds without progress before the request fails

    // Sets a header, replacing one of the same name (names compare without case).
    void setValueForHTTPHeaderField(const std::string& value, const std::string& field);
    const std::string* valueForHTTPHeaderField(const std::string& field) const;
};

struct NSHTTPURLResponse
{
    int statusCode = 0;
    std::string url;                       // the URL that answered (after redirects)
    NSHTTPHeaderFields allHeaderFields;    // repeated names joined with ", ", in arrival order
    long long expectedContentLength = -1;  // -1 when the answer gave no length

    // The standard reason phrase of a status code ("Not Found"); "Unknown" for other codes.
    static const char* localizedStringForStatusCode(int statusCode);
};

enum
{
    NSURLErrorCancelled = -999,
    NSURLErrorUserCancelledAuthentication = -1012,
    NSURLErrorTransportFailure = -1005,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorFileIsDirectory = -1101,
    NSURLErrorNoPermissionsToReadFile = -1102
};

// Whether the URL's scheme is "file" (in any case).
bool IsFileURL(const std::string& url);
// The local path of a "file" URL of this device (decoded); false for another scheme, another
// host, a relative or empty path, or an escaped NUL.
bool LocalPathOfFileURL(const std::string& url, std::string& path);

struct NSURLProtectionSpace
{
    std::string host;
    int port = 0;
    std::string protocol;              // "http" or "https"
    std::string realm;
    std::string authenticationMethod;  // one of the constants below
};

extern const char* const NSURLAuthenticationMethodDefault;    // "NSURLAuthenticationMethodDefault"
extern const char* const NSURLAuthenticationMethodHTTPBasic;  // "NSURLAuthenticationMethodHTTPBasic"
extern const char* const NSURLAuthenticationMethodHTTPDigest; // "NSURLAuthenticationMethodHTTPDigest"
extern const char* const NSURLAuthenticationMethodServerTrust;

enum NSURLCredentialPersistence
{
    NSURLCredentialPersistenceNone = 0,
    NSURLCredentialPersistenceForSession = 1
};

struct NSURLCredential
{
    std::string user;
    std::string password;
    NSURLCredentialPersistence persistence = NSURLCredentialPersistenceNone;
};

// A challenge is answered once, from inside the delegate's didReceiveAuthenticationChallenge; an
// unanswered challenge counts as continuing without a credential.
class NSURLAuthenticationChallenge
{
public:
    enum Answer
    {
        kUnanswered,
        kUseCredential,
        kContinueWithoutCredential,
        kCancel
    };

    NSURLAuthenticationChallenge(NSURLProtectionSpace space, int previousFailureCount)
        : m_Space(std::move(space)), m_PreviousFailureCount(previousFailureCount) {}

    const NSURLProtectionSpace& protectionSpace() const { return m_Space; }
    int previousFailureCount() const { return m_PreviousFailureCount; }

    void useCredential(const NSURLCredential& credential) { m_Answer = kUseCredential; m_Credential = credential; }
    void continueWithoutCredential() { m_Answer = kContinueWithoutCredential; }
    void cancel() { m_Answer = kCancel; }

    Answer answer() const { return m_Answer; }
    const NSURLCredential& credential() const { return m_Credential; }

private:
    NSURLProtectionSpace m_Space;
    int m_PreviousFailureCount;
    Answer m_Answer = kUnanswered;
    NSURLCredential m_Credential;
};

class NSURLConnection;

// The delegate's methods, each doing nothing by default. A connection ends with exactly one of
// didFinishLoading or didFailWithError, unless it was cancelled, after which nothing is called.
class NSURLConnectionDelegate
{
public:
    virtual ~NSURLConnectionDelegate() = default;
    virtual void didReceiveResponse(NSURLConnection&, const NSHTTPURLResponse&) {}
    virtual void didReceiveData(NSURLConnection&, const std::uint8_t* /*bytes*/, std::size_t /*length*/) {}
    virtual void didFinishLoading(NSURLConnection&) {}
    virtual void didFailWithError(NSURLConnection&, const NSError&) {}
    virtual bool canAuthenticateAgainstProtectionSpace(NSURLConnection&, const NSURLProtectionSpace&) { return false; }
    virtual void didReceiveAuthenticationChallenge(NSURLConnection&, NSURLAuthenticationChallenge& challenge)
    {
        challenge.continueWithoutCredential();
    }
    virtual void didSendBodyData(NSURLConnection&, long long /*bytesWritten*/, long long /*totalBytesWritten*/,
        long long /*totalBytesExpectedToWrite*/) {}
};

class NSURLConnection : public std::enable_shared_from_this<NSURLConnection>
{
public:
    static constexpr int kMaximumRedirects = 16;

    // A connection for the request; it keeps the delegate alive while it runs. Started at once
    // unless startImmediately is false.
    static std::shared_ptr<NSURLConnection> connectionWithRequest(const NSURLRequest& request,
        std::shared_ptr<NSURLConnectionDelegate> delegate, bool startImmediately = true);
    ~NSURLConnection();

    NSURLConnection(const NSURLConnection&) = delete;
    NSURLConnection& operator=(const NSURLConnection&) = delete;

    void start();
    // Stops the transfer at once; the delegate hears nothing more. Safe to call more than once,
    // from inside the delegate's own methods, and from other threads.
    void cancel();
    bool isRunning() const;

    const NSURLRequest& originalRequest() const { return m_Request; }

    // The certificate authorities (a PEM file) trusted for HTTPS instead of the system's; empty
    // restores the system's. Applies to connections started afterwards.
    static void setTrustedCertificatesFile(const std::string& path);
    // Connections started and not yet ended (tests and diagnostics).
    static int activeConnectionCount();

private:
    friend class URLLoadingEngine;
    struct Transfer;

    NSURLConnection(const NSURLRequest& request, std::shared_ptr<NSURLConnectionDelegate> delegate);

    NSURLRequest m_Request;
    std::shared_ptr<NSURLConnectionDelegate> m_Delegate;
    std::unique_ptr<Transfer> m_Transfer;  // the running transfer's libcurl state, null when idle
    bool m_Started = false;
};
