#include "PlatformDependent/iOS/iPhoneWWW.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/Export/WWWUpperServices.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const iPhoneWWW::kCancelledError = "WWW: the request was cancelled";
const char* const iPhoneWWW::kOutOfMemoryError = "WWW: out of memory";

namespace
{
    void* (*gReallocate)(void*, std::size_t) = nullptr;
    std::size_t gDownloadSizeLimit = iPhoneWWW::kDefaultDownloadSizeLimit;
    // The first growth takes at least this much, so a body of a few chunks grows once or twice.
    const std::size_t kFirstGrowth = 16 * 1024;

    std::string TooLargeError(std::size_t limit)
    {
        return "WWW: the download is larger than its limit of " + std::to_string(limit) + " bytes";
    }

    void* ReallocateReceiveBuffer(void* block, std::size_t size)
    {
        return gReallocate != nullptr ? gReallocate(block, size) : std::realloc(block, size);
    }

    char* CopyText(const char* text)
    {
        const std::size_t length = std::strlen(text);
        char* copy = static_cast<char*>(std::malloc(length + 1));
        if (copy != nullptr)
            std::memcpy(copy, text, length + 1);
        return copy;
    }

    std::string Lowercase(std::string text)
    {
        for (char& c : text)
            c = (char)std::tolower((unsigned char)c);
        return text;
    }

    std::string WithoutBrackets(const std::string& host)
    {
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            return host.substr(1, host.size() - 2);
        return host;
    }
}

// --- URL credentials -------------------------------------------------------------------------

URLCredentialsRange FindURLCredentials(const std::string& url)
{
    URLCredentialsRange range;
    const std::size_t scheme = url.find("://");
    const std::size_t begin = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t end = url.find_first_of("/?#", begin);
    if (end == std::string::npos)
        end = url.size();
    const std::size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < begin || at >= end)
        return range;
    range.found = true;
    range.begin = begin;
    range.end = at + 1;
    return range;
}

std::string URLWithoutCredentials(const std::string& url)
{
    const URLCredentialsRange range = FindURLCredentials(url);
    if (!range.found)
        return url;
    return url.substr(0, range.begin) + url.substr(range.end);
}

// --- ConnectionDelegate ----------------------------------------------------------------------

ConnectionDelegate::ConnectionDelegate()
    : eta(std::numeric_limits<double>::infinity())
{
    data = static_cast<char*>(std::calloc(alloc_size, 1));
    startTime = GetTimeSinceStartup();
}

ConnectionDelegate::~ConnectionDelegate()
{
    std::free(data);
    std::free(error);
}

void ConnectionDelegate::parseUserAndPassword(const char* url)
{
    const std::string text(url);
    const URLCredentialsRange range = FindURLCredentials(text);
    if (!range.found)
        return;
    const std::string credentials = text.substr(range.begin, range.end - 1 - range.begin);
    const std::size_t colon = credentials.find(':');
    const std::string name = credentials.substr(0, colon);
    if (!name.empty())
        std::snprintf(user, sizeof(user), "%.255s", name.c_str());
    if (colon != std::string::npos && colon + 1 < credentials.size())
        std::snprintf(passwd, sizeof(passwd), "%.255s", credentials.c_str() + colon + 1);
}

void ConnectionDelegate::setCredentialHost(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    const std::string schemeName = scheme == std::string::npos ? "http" : Lowercase(url.substr(0, scheme));
    const std::size_t begin = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t end = url.find_first_of("/?#", begin);
    if (end == std::string::npos)
        end = url.size();
    const std::string authority = url.substr(begin, end - begin);
    // "[v6]:port", "host:port" or "host".
    std::size_t portColon = std::string::npos;
    if (!authority.empty() && authority.front() == '[')
    {
        const std::size_t close = authority.find(']');
        if (close != std::string::npos && close + 1 < authority.size() && authority[close + 1] == ':')
            portColon = close + 1;
    }
    else
        portColon = authority.rfind(':');
    credentialHost = Lowercase(WithoutBrackets(authority.substr(0, portColon)));
    credentialPort = schemeName == "https" ? 443 : 80;
    if (portColon != std::string::npos && portColon + 1 < authority.size())
        credentialPort = std::atoi(authority.c_str() + portColon + 1);
}

void ConnectionDelegate::FinishWithError(NSURLConnection* connection, const char* text, bool log)
{
    if (log)
        ErrorString(text);
    std::free(error);
    error = CopyText(text);
    finished = true;
    if (connection != nullptr)
        connection->cancel();
    if (www != nullptr)
        WWW::AbortWebStream(*www);
}

void ConnectionDelegate::didReceiveResponse(NSURLConnection& connection, const NSHTTPURLResponse& response)
{
    for (const auto& [name, value] : response.allHeaderFields)
    {
        header += name;
        header += ": ";
        header += value;
        header += "\n";
    }
    uploadFinished = true;
    if (response.statusCode < 200 || response.statusCode > 299)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "%d %s", response.statusCode,
            NSHTTPURLResponse::localizedStringForStatusCode(response.statusCode));
        FinishWithError(&connection, text, false);
        return;
    }
    if (response.expectedContentLength > 0)
    {
        // Refused before a byte of it arrives.
        if ((unsigned long long)response.expectedContentLength > gDownloadSizeLimit)
        {
            FinishWithError(&connection, TooLargeError(gDownloadSizeLimit).c_str(), true);
            return;
        }
        estimated_size = (unsigned long)response.expectedContentLength;
    }
}

void ConnectionDelegate::didReceiveData(NSURLConnection& connection, const std::uint8_t* bytes, std::size_t length)
{
    if (www == nullptr)
    {
        connection.cancel();
        return;
    }
    if (finished || length == 0)
        return;
    if (size + length > alloc_size)
    {
        const std::size_t needed = size + length;
        if (needed > gDownloadSizeLimit)
        {
            // The bytes so far stay readable.
            FinishWithError(&connection, TooLargeError(gDownloadSizeLimit).c_str(), true);
            return;
        }
        // Twice what has arrived, never beyond the announced length (a server's word buys no
        // memory before its bytes come) nor the limit: each byte is copied a bounded number of
        // times, and the largest copy is half the limit.
        std::size_t capacity = std::max(needed * 2, kFirstGrowth);
        if (estimated_size != 0 && needed <= estimated_size)
            capacity = std::min<std::size_t>(capacity, estimated_size);
        capacity = std::max(needed, std::min(capacity, gDownloadSizeLimit));
        void* grown = ReallocateReceiveBuffer(data, capacity);
        if (grown == nullptr)
        {
            // The bytes so far stay readable in the old buffer.
            FinishWithError(&connection, iPhoneWWW::kOutOfMemoryError, true);
            return;
        }
        data = static_cast<char*>(grown);
        alloc_size = (unsigned long)capacity;
        ++reallocations;
    }
    std::memcpy(data + size, bytes, length);
    size += length;
    eta = WWW::CalculateEta((std::int32_t)size, (std::int32_t)estimated_size, startTime);
    WWW::FeedWebStreamData(*www, false);
    if (aborted)
        connection.cancel();
}

void ConnectionDelegate::didFinishLoading(NSURLConnection&)
{
    finished = true;
    if (www != nullptr)
        WWW::FeedWebStreamData(*www, true);
}

void ConnectionDelegate::didFailWithError(NSURLConnection&, const NSError& failure)
{
    FinishWithError(nullptr, failure.localizedDescription.empty() ? "unknown error" : failure.localizedDescription.c_str(),
        false);
}

void ConnectionDelegate::didReceiveAuthenticationChallenge(NSURLConnection&, NSURLAuthenticationChallenge& challenge)
{
    // Server trust never comes here: the connection verifies the server itself.
    const NSURLProtectionSpace& space = challenge.protectionSpace();
    const bool given = user[0] != '\0' || passwd[0] != '\0';
    const bool ownHost = Lowercase(WithoutBrackets(space.host)) == credentialHost && space.port == credentialPort;
    if (given && ownHost && challenge.previousFailureCount() == 0)
        challenge.useCredential({ user, passwd, NSURLCredentialPersistenceNone });
    else
        challenge.continueWithoutCredential();
}

void ConnectionDelegate::didSendBodyData(NSURLConnection&, long long, long long totalBytesWritten,
    long long totalBytesExpectedToWrite)
{
    if (totalBytesExpectedToWrite > 0)
        uploadProgress = (float)totalBytesWritten / (float)totalBytesExpectedToWrite;
}

// --- iPhoneWWW -------------------------------------------------------------------------------

WWW* WWW::Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool,
    bool cached, int cacheVersion, std::uint32_t crc)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, cacheVersion, crc);
}

void iPhoneWWW::SetReceiveBufferReallocatorForTesting(void* (*reallocate)(void*, std::size_t))
{
    gReallocate = reallocate;
}

void iPhoneWWW::SetDownloadSizeLimit(std::size_t bytes)
{
    // Sizes are answered as 32-bit values: a body beyond that cannot be held.
    gDownloadSizeLimit = std::min<std::size_t>(std::max<std::size_t>(bytes, 1), std::numeric_limits<std::int32_t>::max());
}

std::size_t iPhoneWWW::GetDownloadSizeLimit() { return gDownloadSizeLimit; }

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
    int cacheVersion, std::uint32_t crc)
    : WWW(cached, cacheVersion, crc), m_Delegate(std::make_shared<ConnectionDelegate>())
{
    m_Delegate->www = this;
    const std::string given = url != nullptr ? url : "";
    m_Delegate->parseUserAndPassword(given.c_str());
    m_Url = URLWithoutCredentials(given);
    m_Delegate->setCredentialHost(m_Url);

    NSURLRequest request;
    request.url = m_Url;
    // Post data, even none (an empty form), makes a POST with its headers. Its length is written
    // by the connection from the body, so a redirect that turns the post into a GET sends neither.
    if (postData != nullptr && postLength >= 0)
    {
        request.httpMethod = "POST";
        const std::uint8_t* bytes = static_cast<const std::uint8_t*>(postData);
        request.httpBody.assign(bytes, bytes + postLength);
        for (const auto& [name, value] : headers)
        {
            // The length of the body is what it is, whatever the caller's headers say.
            if (Lowercase(name) == "content-length")
                continue;
            request.setValueForHTTPHeaderField(value, name);
        }
    }
    m_Connection = NSURLConnection::connectionWithRequest(request, m_Delegate);
}

iPhoneWWW::~iPhoneWWW()
{
    // Stopped before the delegate loses its owner: nothing of this object is touched afterwards.
    m_Connection->cancel();
    m_Delegate->www = nullptr;
    m_Connection.reset();
    m_Delegate.reset();
}

const std::uint8_t* iPhoneWWW::GetData() { return reinterpret_cast<const std::uint8_t*>(m_Delegate->data); }
const std::uint8_t* iPhoneWWW::GetPartialData() { return reinterpret_cast<const std::uint8_t*>(m_Delegate->data); }
std::int32_t iPhoneWWW::GetSize() { return (std::int32_t)m_Delegate->size; }
std::int32_t iPhoneWWW::GetPartialSize() { return (std::int32_t)m_Delegate->size; }
double iPhoneWWW::GetETA() { return m_Delegate->finished ? 0.0 : m_Delegate->eta; }
const char* iPhoneWWW::GetError() { return m_Delegate->error; }
const char* iPhoneWWW::GetUrl() { return m_Url.c_str(); }
std::string iPhoneWWW::GetResponseHeaders() { return m_Delegate->header; }
bool iPhoneWWW::HasFinished() { return m_Delegate->finished; }
bool iPhoneWWW::IsDownloadFinished() { return m_Delegate->finished; }

void iPhoneWWW::Cancel()
{
    if (m_Delegate->finished)
        return;
    m_Delegate->aborted = true;
    m_Delegate->FinishWithError(m_Connection.get(), kCancelledError, false);
}

float iPhoneWWW::GetProgress()
{
    if (m_Delegate->estimated_size == 0)
        return 0.0f;
    return std::min(1.0f, (float)m_Delegate->size / (float)m_Delegate->estimated_size);
}

float iPhoneWWW::GetUploadProgress()
{
    return m_Delegate->uploadFinished ? 1.0f : m_Delegate->uploadProgress;
}

void iPhoneWWW::FinishWebStream()
{
    if (OrvelWebStream* stream = GetWebStream())
        if (auto waitAndUpdate = WWW_UPPER_SERVICE(waitForDecoderAndUpdate))
            waitAndUpdate(*stream);
}

std::int32_t iPhoneWWW::GetExpectedSize()
{
    if (m_Delegate->estimated_size != 0)
        return (std::int32_t)m_Delegate->estimated_size;
    return WWW::GetWebStreamCompleteSize(*this);
}
