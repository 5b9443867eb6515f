/*
 * Loads http, https and file addresses and reports their progress to a delegate. One engine serves
 * the whole process: a watcher thread polls the sockets and the timer libcurl asks for, and posts
 * Drive to the main run loop, where libcurl runs and its callbacks reach the delegate. Local files
 * bypass libcurl and are read in a posted task of their own. A started connection and its Transfer
 * hold each other until Release breaks the cycle. Where both locks are needed, m_Lock is taken
 * before m_WatchMutex.
 */
#include "External/iOS/NSURLConnection.h"

#include "External/iOS/NSRunLoop.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

const char* const NSURLAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";
const char* const NSURLAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
const char* const NSURLAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";
const char* const NSURLAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";

namespace
{
    bool SameNameIgnoringCase(const std::string& a, const std::string& b)
    {
        // Sizes are compared first because std::equal reads as many characters of b as a has. The
        // casts are needed since std::tolower is undefined for negative values, which a plain char
        // may hold.
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
    }

    std::string Trimmed(const char* begin, const char* end)
    {
        // Works on a range without a terminating zero, as libcurl passes header lines. "
        // close\r\n" gives "close", and a range of blanks gives an empty string.
        while (begin < end && (*begin == ' ' || *begin == '\t'))
            ++begin;
        while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
            --end;
        return std::string(begin, end);
    }

    struct ReasonPhrase
    {
        int code;
        const char* text;
    };
    const ReasonPhrase kReasonPhrases[] = {
        { 100, "Continue" }, { 101, "Switching Protocols" },
        { 200, "OK" }, { 201, "Created" }, { 202, "Accepted" }, { 203, "Non-Authoritative Information" },
        { 204, "No Content" }, { 205, "Reset Content" }, { 206, "Partial Content" },
        { 300, "Multiple Choices" }, { 301, "Moved Permanently" }, { 302, "Found" }, { 303, "See Other" },
        { 304, "Not Modified" }, { 305, "Use Proxy" }, { 307, "Temporary Redirect" }, { 308, "Permanent Redirect" },
        { 400, "Bad Request" }, { 401, "Unauthorized" }, { 402, "Payment Required" }, { 403, "Forbidden" },
        { 404, "Not Found" }, { 405, "Method Not Allowed" }, { 406, "Not Acceptable" },
        { 407, "Proxy Authentication Required" }, { 408, "Request Timeout" }, { 409, "Conflict" }, { 410, "Gone" },
        { 411, "Length Required" }, { 412, "Precondition Failed" }, { 413, "Payload Too Large" },
        { 414, "URI Too Long" }, { 415, "Unsupported Media Type" }, { 416, "Range Not Satisfiable" },
        { 417, "Expectation Failed" }, { 426, "Upgrade Required" }, { 429, "Too Many Requests" },
        { 500, "Internal Server Error" }, { 501, "Not Implemented" }, { 502, "Bad Gateway" },
        { 503, "Service Unavailable" }, { 504, "Gateway Timeout" }, { 505, "HTTP Version Not Supported" },
    };
}

void NSURLRequest::setValueForHTTPHeaderField(const std::string& value, const std::string& field)
{
    // A field already present keeps its place and its first spelling and only changes its value,
    // so setting "Content-Type" and then "content-type" leaves one entry.
    for (auto& entry : headerFields)
    {
        if (SameNameIgnoringCase(entry.first, field))
        {
            entry.second = value;
            return;
        }
    }
    headerFields.emplace_back(field, value);
}

const std::string* NSURLRequest::valueForHTTPHeaderField(const std::string& field) const
{
    // The pointer leads into headerFields and holds only until that list is changed.
    for (const auto& entry : headerFields)
        if (SameNameIgnoringCase(entry.first, field))
            return &entry.second;
    return nullptr;
}

bool IsFileURL(const std::string& url)
{
    return url.size() >= 5 && SameNameIgnoringCase(url.substr(0, 5), "file:");
}

bool LocalPathOfFileURL(const std::string& url, std::string& path)
{
    if (!IsFileURL(url))
        return false;
    std::string rest = url.substr(5);
    // Cut before decoding, so that an escaped "%3F" or "%23" stays part of the file name.
    const size_t end = rest.find_first_of("?#");
    if (end != std::string::npos)
        rest.resize(end);
    if (rest.compare(0, 2, "//") == 0)
    {
        const size_t slash = rest.find('/', 2);
        const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && !SameNameIgnoringCase(host, "localhost"))
            return false;
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return false;
    std::string decoded;
    decoded.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i)
    {
        // An escape needs two hexadecimal digits after the sign. Otherwise, as in "%zz" or a "%4"
        // at the end, the sign is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit((unsigned char)rest[i + 1])
            && std::isxdigit((unsigned char)rest[i + 2]))
        {
            const char c = (char)std::stoi(rest.substr(i + 1, 2), nullptr, 16);
            // A zero byte would end the path early once it is passed on as a C string.
            if (c == '\0')
                return false;
            decoded += c;
            i += 2;
        }
        else
            decoded += rest[i];
    }
    path = std::move(decoded);
    return true;
}

const char* NSHTTPURLResponse::localizedStringForStatusCode(int statusCode)
{
    for (const ReasonPhrase& phrase : kReasonPhrases)
        if (phrase.code == statusCode)
            return phrase.text;
    return "Unknown";
}

// --- The running transfer --------------------------------------------------------------------

struct NSURLConnection::Transfer
{
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::shared_ptr<NSURLConnection> self;  // the connection lives while its transfer runs
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The answer being read (a redirect or a challenge is followed by another one).
    int status = 0;
    NSHTTPHeaderFields headers;
    // Set by DeliverResponse, which runs at the first body bytes or, for an answer without a body,
    // when the transfer finishes.
    bool responseDelivered = false;

    bool cancelled = false;
    int callbackDepth = 0;  // inside libcurl or the final delegate calls: cancel only marks
    // Stays set across the restart with a credential, so the delegate is asked once per transfer.
    // If the credential is refused, the second 401 reaches it as an ordinary answer.
    bool challengeAsked = false;
    // Set while the headers are read and used in Finish: the handle cannot be restarted from
    // inside its own callback.
    bool restartWithCredential = false;
    bool challengeCancelled = false;
    NSURLCredential credential;
    long authMethod = CURLAUTH_ANY;  // the scheme the challenge asked for
    // Body bytes already reported to the delegate; OnProgress reports the difference from here.
    long long uploaded = 0;
    bool local = false;  // a file read from disk: no libcurl handle
};

// Owns the libcurl multi handle and the watcher thread. m_Lock is recursive because delegates
// called during a drive may start or cancel connections on the same thread. m_WatchMutex is not,
// and must be free whenever libcurl is called, since OnSocket and OnTimer lock it.
class URLLoadingEngine
{
public:
    static URLLoadingEngine& Get()
    {
        // Kept to process exit: the watcher thread may still wait on it then.
        static URLLoadingEngine* engine = new URLLoadingEngine();
        return *engine;
    }

    void Start(NSURLConnection& connection);
    void Cancel(NSURLConnection& connection);
    bool IsRunning(const NSURLConnection& connection)
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        // A cancelled transfer may exist a little longer, until it can be released, but no longer
        // counts as running.
        return connection.m_Transfer != nullptr && !connection.m_Transfer->cancelled;
    }
    void SetTrustedFile(const std::string& path)
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        m_TrustedFile = path;
    }
    int ActiveCount()
    {
        // Takes the watcher's mutex only, so the count does not wait for a drive in progress. A
        // cancelled transfer is counted until its release.
        std::lock_guard<std::mutex> guard(m_WatchMutex);
        return m_Active + m_LocalActive;
    }

private:
    URLLoadingEngine();

    void Configure(NSURLConnection& connection);
    void ReadLocalFile(NSURLConnection& connection);
    void Drive();
    void Finish(NSURLConnection& connection, CURLcode result);
    void Release(NSURLConnection& connection);
    void DeliverResponse(NSURLConnection& connection);
    void WatchLoop();
    void Wake();

    static size_t OnHeader(char* line, size_t size, size_t count, void* user);
    static size_t OnBody(char* bytes, size_t size, size_t count, void* user);
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow);
    static int OnSocket(CURL*, curl_socket_t socket, int what, void* user, void*);
    static int OnTimer(CURLM*, long milliseconds, void* user);
    bool OnEndOfHeaders(NSURLConnection& connection);

    // Guards the multi handle and every transfer; the main thread holds it while it drives.
    std::recursive_mutex m_Lock;
    CURLM* m_Multi = nullptr;
    std::string m_TrustedFile;
    // libcurl refuses its own calls from inside its callbacks: while it runs, starts and
    // cancellations wait here until it has returned.
    bool m_InCurl = false;
    std::vector<std::shared_ptr<NSURLConnection>> m_DeferredStarts;
    std::vector<std::shared_ptr<NSURLConnection>> m_DeferredReleases;

    // Guards what the watcher reads: the sockets libcurl waits on, its timer, the pending drive.
    std::mutex m_WatchMutex;
    std::condition_variable m_WatchChanged;
    std::map<curl_socket_t, int> m_Sockets;
    bool m_HasDeadline = false;
    std::chrono::steady_clock::time_point m_Deadline;
    int m_Active = 0;       // libcurl transfers: the watcher waits while there are any
    int m_LocalActive = 0;  // local file reads waiting for their turn of the run loop
    // Set by the watcher when it has work for Drive and cleared at the end of Drive. The watcher
    // does not poll in between: a socket not yet read would be reported ready again and again.
    bool m_DrivePending = false;
    bool m_TimerDue = false;
    std::vector<std::pair<curl_socket_t, int>> m_Ready;
    // The watcher polls the first end; Wake writes to the second.
    int m_WakePipe[2] = { -1, -1 };
    std::thread m_Watcher;
};

URLLoadingEngine::URLLoadingEngine()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_Multi = curl_multi_init();
    curl_multi_setopt(m_Multi, CURLMOPT_SOCKETFUNCTION, &URLLoadingEngine::OnSocket);
    curl_multi_setopt(m_Multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_Multi, CURLMOPT_TIMERFUNCTION, &URLLoadingEngine::OnTimer);
    curl_multi_setopt(m_Multi, CURLMOPT_TIMERDATA, this);
    // Neither end may block: the watcher reads until the pipe is empty, and Wake must return even
    // when it is full.
    if (pipe(m_WakePipe) == 0)
    {
        fcntl(m_WakePipe[0], F_SETFL, O_NONBLOCK);
        fcntl(m_WakePipe[1], F_SETFL, O_NONBLOCK);
    }
    // Started last, when the multi handle and the pipe it depends on exist. WatchLoop never
    // returns, so the thread is detached and not joined.
    m_Watcher = std::thread([this] { WatchLoop(); });
    m_Watcher.detach();
}

// Gets the watcher out of poll, which a condition variable cannot do, so that it sees a changed
// socket set or timer.
void URLLoadingEngine::Wake()
{
    const char byte = 1;
    if (m_WakePipe[1] >= 0)
    {
        ssize_t written = write(m_WakePipe[1], &byte, 1);
        (void)written;  // a full pipe already wakes the watcher
    }
}

int URLLoadingEngine::OnSocket(CURL*, curl_socket_t socket, int what, void* user, void*)
{
    URLLoadingEngine& engine = *static_cast<URLLoadingEngine*>(user);
    {
        // libcurl reports here what it wants to wait for on a socket. A later report for the same
        // socket replaces the earlier one.
        std::lock_guard<std::mutex> guard(engine.m_WatchMutex);
        if (what == CURL_POLL_REMOVE)
            engine.m_Sockets.erase(socket);
        else
            engine.m_Sockets[socket] = what;
    }
    engine.Wake();
    return 0;
}

int URLLoadingEngine::OnTimer(CURLM*, long milliseconds, void* user)
{
    URLLoadingEngine& engine = *static_cast<URLLoadingEngine*>(user);
    {
        std::lock_guard<std::mutex> guard(engine.m_WatchMutex);
        // libcurl passes -1 to drop its timer. 0 asks for a call as soon as possible and gives a
        // deadline that the watcher finds already reached.
        engine.m_HasDeadline = milliseconds >= 0;
        if (engine.m_HasDeadline)
            engine.m_Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    }
    engine.Wake();
    return 0;
}

void URLLoadingEngine::WatchLoop()
{
    std::unique_lock<std::mutex> lock(m_WatchMutex);
    std::vector<pollfd> polled;
    for (;;)
    {
        // Sleeps without polling while there is no libcurl transfer or the last drive is still to
        // come. Start, Release and Drive notify after changing these values.
        m_WatchChanged.wait(lock, [this] { return !m_DrivePending && m_Active > 0; });

        polled.clear();
        // The pipe is entry 0 and the sockets follow from 1; the loops below rely on that. If the
        // pipe could not be made, its descriptor is -1, which poll ignores.
        polled.push_back({ m_WakePipe[0], POLLIN, 0 });
        for (const auto& [socket, what] : m_Sockets)
        {
            short events = 0;
            if (what == CURL_POLL_IN || what == CURL_POLL_INOUT)
                events |= POLLIN;
            if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT)
                events |= POLLOUT;
            polled.push_back({ socket, events, 0 });
        }
        int timeout = 1000;
        if (m_HasDeadline)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_Deadline - std::chrono::steady_clock::now());
            // A deadline 250 ms away waits 250 ms, one already passed waits 0, and one 5 seconds
            // away waits 1000 ms, after which the loop comes round and works out the rest.
            timeout = (int)std::clamp<long long>(left.count(), 0, 1000);
        }

        // Released while polling, so that the main thread can change the sockets and the timer.
        // `polled` is the watcher's own copy.
        lock.unlock();
        poll(polled.data(), polled.size(), timeout);
        lock.lock();

        if (polled[0].revents & POLLIN)
        {
            char drain[64];
            while (read(m_WakePipe[0], drain, sizeof(drain)) > 0) {}
        }
        m_Ready.clear();
        for (size_t i = 1; i < polled.size(); ++i)
        {
            int events = 0;
            if (polled[i].revents & POLLIN)
                events |= CURL_CSELECT_IN;
            if (polled[i].revents & POLLOUT)
                events |= CURL_CSELECT_OUT;
            // poll reports these without being asked. They are passed on as an error so that
            // libcurl looks at the socket and ends or retries the transfer itself.
            if (polled[i].revents & (POLLERR | POLLHUP | POLLNVAL))
                events |= CURL_CSELECT_ERR;
            if (events != 0)
                m_Ready.emplace_back(polled[i].fd, events);
        }
        m_TimerDue = m_HasDeadline && std::chrono::steady_clock::now() >= m_Deadline;
        // Cleared so that one expiry is reported once; libcurl sets its next timer through OnTimer
        // during the drive.
        if (m_TimerDue)
            m_HasDeadline = false;
        if (m_Ready.empty() && !m_TimerDue)
            continue;  // the set changed: wait on the new one

        m_DrivePending = true;
        // A task dropped unrun (a test resetting the run loop) is posted again.
        while (m_DrivePending)
        {
            // Posted for the common modes, so that transfers also go on during a tracking run of
            // the loop. If Drive has not run within half a second, the task is posted again;
            // should both copies run, the second finds only what has become ready since.
            NSRunLoop::mainRunLoop().performInModes([this] { Drive(); }, { NSRunLoopCommonModes });
            m_WatchChanged.wait_for(lock, std::chrono::milliseconds(500), [this] { return !m_DrivePending; });
        }
    }
}

// One turn of all libcurl transfers, on the run loop's thread: hand over what the watcher found,
// finish the transfers that ended, then carry out the releases and starts put off during the
// callbacks, and last let the watcher poll again.
void URLLoadingEngine::Drive()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    std::vector<std::pair<curl_socket_t, int>> ready;
    bool timerDue = false;
    {
        // Held only for the exchange. The calls into libcurl below may enter OnSocket and OnTimer,
        // which lock this same mutex.
        std::lock_guard<std::mutex> watch(m_WatchMutex);
        ready.swap(m_Ready);
        timerDue = m_TimerDue;
        m_TimerDue = false;
    }
    int running = 0;
    m_InCurl = true;
    for (const auto& [socket, events] : ready)
        curl_multi_socket_action(m_Multi, socket, events, &running);
    // Tells libcurl that its timer expired. This also moves a newly added transfer along, which
    // has no socket yet.
    if (timerDue)
        curl_multi_socket_action(m_Multi, CURL_SOCKET_TIMEOUT, 0, &running);
    m_InCurl = false;

    int queued = 0;
    // Read after m_InCurl is cleared, so Finish may remove and add handles, and a delegate it
    // calls may start or cancel connections directly.
    while (CURLMsg* message = curl_multi_info_read(m_Multi, &queued))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        NSURLConnection* connection = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &connection);
        // Copied before Finish removes the handle from the multi handle, which makes the message
        // invalid.
        const CURLcode result = message->data.result;
        if (connection != nullptr)
            Finish(*connection, result);
    }
    std::vector<std::shared_ptr<NSURLConnection>> releases;
    // Taken out before the walk, so the member list can be filled again meanwhile. A connection
    // here may have lost its transfer already, when Finish above released it or when it was
    // cancelled twice; hence the test.
    releases.swap(m_DeferredReleases);
    for (const auto& connection : releases)
        if (connection->m_Transfer)
            Release(*connection);
    // After the releases, so that a connection started and cancelled within the same callbacks has
    // no transfer left and is skipped.
    std::vector<std::shared_ptr<NSURLConnection>> starts;
    starts.swap(m_DeferredStarts);
    for (const auto& connection : starts)
        if (connection->m_Transfer)
            curl_multi_add_handle(m_Multi, connection->m_Transfer->easy);
    {
        std::lock_guard<std::mutex> watch(m_WatchMutex);
        // Last, so that the watcher next polls the sockets as this drive left them.
        m_DrivePending = false;
    }
    m_WatchChanged.notify_all();
}

void URLLoadingEngine::Configure(NSURLConnection& connection)
{
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    const NSURLRequest& request = connection.m_Request;
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Lets Drive get from a finished handle back to its connection. The raw pointer holds because
    // transfer.self keeps the connection alive until Release.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &connection);
    // Keeps libcurl from using signals for its timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Larger reads: fewer turns of the run loop per megabyte.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, (long)NSURLConnection::kMaximumRedirects);
    // libcurl writes here until the handle is cleaned up, so the buffer is part of the Transfer,
    // which outlives the handle.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &URLLoadingEngine::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &connection);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &URLLoadingEngine::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &connection);
    // Without this libcurl does not call OnProgress, and the delegate would not hear of sent body
    // data.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &URLLoadingEngine::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &connection);
    // Whole seconds, and at least 1: libcurl takes 0 as its own default for connecting and as no
    // limit at all for slow transfers.
    const long seconds = std::max(1L, (long)request.timeoutInterval);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds);
    // The limit is on silence, not on the whole load: the transfer fails when it stays below 1
    // byte per second for `seconds`. A long download that keeps moving is not cut off.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Read when a transfer starts, so a file set later does not affect transfers already running.
    if (!m_TrustedFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_TrustedFile.c_str());

    // A post without a body still sends one of length 0 (libcurl writes the length from the
    // size, and drops it with the body when a redirect turns the post into a GET).
    const bool hasBody = !request.httpBody.empty() || request.httpMethod == "POST";
    if (hasBody)
    {
        static const char kNoBody[] = "";
        // libcurl does not copy the body. It stays valid because m_Request belongs to the
        // connection, which lives as long as the transfer. The empty string matters too: with a
        // null pointer libcurl would ask a read callback for the body.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
            request.httpBody.empty() ? kNoBody : reinterpret_cast<const char*>(request.httpBody.data()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request.httpBody.size());
    }
    else
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // The options above already imply POST with a body and GET without one. Other methods, such as
    // PUT with a body or DELETE without, replace only the word in the request line.
    if (request.httpMethod != (hasBody ? "POST" : "GET"))
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.httpMethod.c_str());

    for (const auto& [name, value] : request.headerFields)
    {
        // A header without a value is written "Name;" for libcurl.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer.headerList = curl_slist_append(transfer.headerList, line.c_str());
    }
    // No "Expect: 100-continue" round before a body.
    transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
    // The handle keeps using this list, so it is freed in Release only after the handle.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
}

void URLLoadingEngine::Start(NSURLConnection& connection)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (connection.m_Transfer)
        return;
    connection.m_Transfer = std::make_unique<NSURLConnection::Transfer>();
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    // Keeps the connection alive while it loads, even if the caller drops its own reference. It
    // also means the connection must already be owned by a shared_ptr when it is started.
    transfer.self = connection.shared_from_this();
    if (IsFileURL(connection.m_Request.url))
    {
        // Read at the next turn of the run loop, so that the delegate hears nothing inside start.
        transfer.local = true;
        {
            std::lock_guard<std::mutex> watch(m_WatchMutex);
            ++m_LocalActive;
        }
        // The task holds the connection itself: after a cancel the transfer and its reference are
        // gone, but the task is still queued and will look at the connection.
        std::shared_ptr<NSURLConnection> keep = transfer.self;
        NSRunLoop::mainRunLoop().performInModes([keep] { Get().ReadLocalFile(*keep); }, { NSRunLoopCommonModes });
        return;
    }
    transfer.easy = curl_easy_init();
    Configure(connection);
    {
        // Counted before the handle is added. Adding it makes libcurl set a timer through OnTimer,
        // and the watcher, which sleeps while the count is 0, must be awake to act on it.
        std::lock_guard<std::mutex> watch(m_WatchMutex);
        ++m_Active;
    }
    m_WatchChanged.notify_all();
    if (m_InCurl)
        m_DeferredStarts.push_back(transfer.self);
    else
        curl_multi_add_handle(m_Multi, transfer.easy);
}

// Ends a transfer for good, whether finished, failed or cancelled. m_Lock must be held, m_Transfer
// must exist, and no callback of this transfer may still be running, because the Transfer is
// destroyed here.
void URLLoadingEngine::Release(NSURLConnection& connection)
{
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    if (transfer.easy != nullptr)
    {
        // The order is libcurl's rule: a handle leaves the multi handle before it is cleaned up.
        curl_multi_remove_handle(m_Multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
    }
    curl_slist_free_all(transfer.headerList);
    const bool local = transfer.local;
    // Moved out before the reset. Were it the last reference, destroying it inside the Transfer
    // would destroy the connection in the middle of resetting its own member.
    std::shared_ptr<NSURLConnection> keep = std::move(transfer.self);
    connection.m_Transfer.reset();
    {
        std::lock_guard<std::mutex> watch(m_WatchMutex);
        --(local ? m_LocalActive : m_Active);
    }
    m_WatchChanged.notify_all();
    // keep goes last: it may hold the connection's last reference.
}

// Reads the whole file in one turn of the run loop and gives the delegate the same sequence as an
// http load: the response, the data in pieces, then the end or an error. Each path that gets past
// the checks at the top ends in Release.
void URLLoadingEngine::ReadLocalFile(NSURLConnection& connection)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (!connection.m_Transfer || !connection.m_Transfer->local)
        return;  // cancelled and released before its turn
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    std::shared_ptr<NSURLConnection> keep = transfer.self;
    if (transfer.cancelled)
    {
        Release(connection);
        return;
    }
    // While this is above 0, a cancel from the delegate only marks the transfer, so `transfer`
    // stays valid until the Release at the end.
    ++transfer.callbackDepth;
    NSURLConnectionDelegate& delegate = *connection.m_Delegate;
    const std::string& url = connection.m_Request.url;
    auto fail = [&](long code, const std::string& text) {
        NSError error;
        error.code = code;
        error.localizedDescription = text;
        delegate.didFailWithError(connection, error);
    };
    std::string path;
    // Opened without blocking, because opening a pipe that has no writer would wait. The type is
    // then checked on the open descriptor, so the file that was checked is the file that is read.
    // -1 means there is nothing to close.
    int file = -1;
    struct stat status = {};
    if (!LocalPathOfFileURL(url, path))
        fail(NSURLErrorUnsupportedURL, "Only files of this device can be read from a file address: " + url);
    else if ((file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) < 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            fail(NSURLErrorFileDoesNotExist, "The file does not exist: " + path);
        else
            fail(NSURLErrorNoPermissionsToReadFile, "The file could not be read: " + path + " (" + std::strerror(errno) + ")");
    }
    else if (fstat(file, &status) != 0 || S_ISDIR(status.st_mode))
        fail(NSURLErrorFileIsDirectory, "The address names a folder, not a file: " + path);
    else if (!S_ISREG(status.st_mode))
        // A pipe or a device could keep the main thread waiting.
        fail(NSURLErrorNoPermissionsToReadFile, "The file could not be read: " + path + " (not a regular file)");
    else
    {
        NSHTTPURLResponse response;
        response.statusCode = 200;
        response.url = url;
        response.expectedContentLength = (long long)status.st_size;
        delegate.didReceiveResponse(connection, response);
        // A file of 600 KiB typically arrives in pieces of 256, 256 and 88 KiB. An empty file
        // gives a response of length 0 and then the end, without any data.
        std::vector<std::uint8_t> buffer(256 * 1024);
        bool failed = false;
        // Tested before each read, so a delegate that cancels on the response or on a piece of
        // data gets no further calls.
        while (!transfer.cancelled)
        {
            const ssize_t count = read(file, buffer.data(), buffer.size());
            // A signal interrupted the read before any data came; it is simply tried again.
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
            {
                fail(NSURLErrorNoPermissionsToReadFile, "The file could not be read: " + path + " (" + std::strerror(errno) + ")");
                failed = true;
                break;
            }
            if (count == 0)
                break;
            delegate.didReceiveData(connection, buffer.data(), (std::size_t)count);
        }
        if (!failed && !transfer.cancelled)
            delegate.didFinishLoading(connection);
    }
    if (file >= 0)
        close(file);
    --transfer.callbackDepth;
    Release(connection);
}

void URLLoadingEngine::Cancel(NSURLConnection& connection)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (!connection.m_Transfer)
        return;
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    // The mark silences the transfer: the callbacks test it and abort. What follows depends on
    // where the call came from. Inside libcurl the release waits for the end of Drive; inside a
    // final delegate call or a local read, the code that made the call releases; otherwise it
    // happens at once.
    transfer.cancelled = true;
    if (m_InCurl)
        m_DeferredReleases.push_back(transfer.self);
    else if (transfer.callbackDepth == 0)
        Release(connection);
}

void URLLoadingEngine::DeliverResponse(NSURLConnection& connection)
{
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    // Set before the delegate is called, so the response is delivered once.
    transfer.responseDelivered = true;
    NSHTTPURLResponse response;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = (int)status;
    const char* url = nullptr;
    // The address after redirects, which can differ from the one requested. allHeaderFields
    // likewise holds only the last answer's fields, as OnHeader clears them at each status line.
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
    response.url = url ? url : connection.m_Request.url;
    response.allHeaderFields = transfer.headers;
    // Stays -1 when the server does not announce a length.
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    response.expectedContentLength = length;
    connection.m_Delegate->didReceiveResponse(connection, response);
}

// The answer's headers are over: a challenge is offered to the delegate here. False aborts the
// transfer (to restart it with a credential, or because the challenge was cancelled).
bool URLLoadingEngine::OnEndOfHeaders(NSURLConnection& connection)
{
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    // Only the first 401 of a transfer becomes a challenge. Later ones, and those that name no
    // scheme, go on as ordinary answers.
    if (transfer.status != 401 || transfer.challengeAsked)
        return true;
    const std::string* challengeText = nullptr;
    for (const auto& entry : transfer.headers)
        if (SameNameIgnoringCase(entry.first, "WWW-Authenticate"))
            challengeText = &entry.second;
    if (challengeText == nullptr)
        return true;
    transfer.challengeAsked = true;

    NSURLProtectionSpace space;
    const char* url = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
    if (CURLU* parsed = curl_url())
    {
        if (url && curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK)
        {
            char* part = nullptr;
            // libcurl allocates each part, so each is freed after copying. The reset to null keeps
            // a failed call from freeing the previous part again.
            if (curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK)
                space.host = part;
            curl_free(part);
            part = nullptr;
            if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK)
                space.protocol = part;
            curl_free(part);
            part = nullptr;
            // With this flag an address without a port gives its scheme's default, such as 443 for
            // https.
            if (curl_url_get(parsed, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK)
                space.port = std::atoi(part);
            curl_free(part);
        }
        curl_url_cleanup(parsed);
    }
    const std::string& text = *challengeText;
    // Answering with the scheme asked for sends the credential with the next request, without
    // another unauthenticated round.
    if (text.compare(0, 5, "Basic") == 0)
    {
        space.authenticationMethod = NSURLAuthenticationMethodHTTPBasic;
        transfer.authMethod = CURLAUTH_BASIC;
    }
    else if (text.compare(0, 6, "Digest") == 0)
    {
        space.authenticationMethod = NSURLAuthenticationMethodHTTPDigest;
        transfer.authMethod = CURLAUTH_DIGEST;
    }
    else
        space.authenticationMethod = NSURLAuthenticationMethodDefault;
    const size_t realm = text.find("realm=\"");
    if (realm != std::string::npos)
    {
        // In `Basic realm="shop"` the search text starts at 6 and the value at 6 + 7 = 13; the
        // closing quote is at 17, so the length is 17 - 6 - 7 = 4. Without a closing quote the
        // rest of the text is taken.
        const size_t end = text.find('"', realm + 7);
        space.realm = text.substr(realm + 7, end == std::string::npos ? std::string::npos : end - realm - 7);
    }

    // A delegate that declines gets the 401 answer itself, so the transfer goes on, unless it was
    // cancelled during the question.
    if (!connection.m_Delegate->canAuthenticateAgainstProtectionSpace(connection, space) || transfer.cancelled)
        return !transfer.cancelled;
    NSURLAuthenticationChallenge challenge(space, 0);
    connection.m_Delegate->didReceiveAuthenticationChallenge(connection, challenge);
    if (transfer.cancelled)
        return false;
    switch (challenge.answer())
    {
    case NSURLAuthenticationChallenge::kUseCredential:
        transfer.restartWithCredential = true;
        transfer.credential = challenge.credential();
        return false;
    case NSURLAuthenticationChallenge::kCancel:
        transfer.challengeCancelled = true;
        return false;
    default:
        return true;  // the 401 answer goes to the delegate as it is
    }
}

// Called by libcurl for each header line, without a terminating zero. Returning anything but the
// full length aborts the transfer, which is how a cancel or a challenge stops it; Finish then
// tells the reasons apart by the transfer's flags.
size_t URLLoadingEngine::OnHeader(char* line, size_t size, size_t count, void* user)
{
    NSURLConnection& connection = *static_cast<NSURLConnection*>(user);
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    const size_t length = size * count;
    if (transfer.cancelled)
        return 0;
    if (length >= 5 && std::memcmp(line, "HTTP/", 5) == 0)
    {
        // A new answer (after a redirect or an interim answer): its own status and headers.
        transfer.headers.clear();
        // "HTTP/1.1 404 Not Found" gives 404, the number after the first space. A status line
        // without a space gives 0.
        const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
        transfer.status = space ? std::atoi(space + 1) : 0;
        return length;
    }
    // The blank line that closes the headers. The depth is raised because the delegate may be
    // called from here.
    if (length <= 2 && (line[0] == '\r' || line[0] == '\n'))
    {
        ++transfer.callbackDepth;
        const bool keepGoing = Get().OnEndOfHeaders(connection);
        --transfer.callbackDepth;
        return keepGoing ? length : 0;
    }
    const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
    if (colon == nullptr)
        return length;  // not a header line: left out
    std::string name = Trimmed(line, colon);
    std::string value = Trimmed(colon + 1, line + length);
    for (auto& entry : transfer.headers)
    {
        if (SameNameIgnoringCase(entry.first, name))
        {
            // Repeated fields become one entry: the values "a" and "b" give "a, b". Lookups can
            // therefore expect a name once.
            entry.second += ", " + value;
            return length;
        }
    }
    transfer.headers.emplace_back(std::move(name), std::move(value));
    return length;
}

size_t URLLoadingEngine::OnBody(char* bytes, size_t size, size_t count, void* user)
{
    NSURLConnection& connection = *static_cast<NSURLConnection*>(user);
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    const size_t length = size * count;
    if (transfer.cancelled)
        return 0;
    ++transfer.callbackDepth;
    // The response waits for body bytes, so the headers of a redirect that libcurl follows are not
    // reported as an answer of their own.
    if (!transfer.responseDelivered)
        Get().DeliverResponse(connection);
    if (!transfer.cancelled && length > 0)
        connection.m_Delegate->didReceiveData(connection, reinterpret_cast<const std::uint8_t*>(bytes), length);
    --transfer.callbackDepth;
    // The delegate may have cancelled in either call above. A count of 0 for a piece that was not
    // empty makes libcurl abort.
    return transfer.cancelled ? 0 : length;
}

int URLLoadingEngine::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow)
{
    NSURLConnection& connection = *static_cast<NSURLConnection*>(user);
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    // Any value but 0 makes libcurl abort. This also stops a cancelled transfer while neither
    // headers nor body arrive.
    if (transfer.cancelled)
        return 1;
    // libcurl calls this often, also when nothing was sent. With 1000 bytes reported and 1500
    // sent, the delegate hears of 500 new bytes and a total of 1500.
    if (uploadNow > transfer.uploaded)
    {
        ++transfer.callbackDepth;
        const long long written = uploadNow - transfer.uploaded;
        transfer.uploaded = uploadNow;
        connection.m_Delegate->didSendBodyData(connection, written, uploadNow, uploadTotal);
        --transfer.callbackDepth;
    }
    return transfer.cancelled ? 1 : 0;
}

void URLLoadingEngine::Finish(NSURLConnection& connection, CURLcode result)
{
    NSURLConnection::Transfer& transfer = *connection.m_Transfer;
    std::shared_ptr<NSURLConnection> keep = transfer.self;
    curl_multi_remove_handle(m_Multi, transfer.easy);
    // The flags are tested before `result`, because a transfer stopped by a callback comes back as
    // a libcurl error, which would hide that it was cancelled or is to be restarted.
    if (transfer.cancelled)
    {
        Release(connection);
        return;
    }
    if (transfer.restartWithCredential)
    {
        // Once more, from the URL that asked, with the delegate's user and password.
        transfer.restartWithCredential = false;
        const char* url = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
        const std::string challenged = url ? url : connection.m_Request.url;
        // The handle left the multi handle above, so its options can be changed, and adding it
        // again starts a new request with the remaining options as they were. libcurl copies these
        // strings, so the local one may go.
        curl_easy_setopt(transfer.easy, CURLOPT_URL, challenged.c_str());
        curl_easy_setopt(transfer.easy, CURLOPT_USERNAME, transfer.credential.user.c_str());
        curl_easy_setopt(transfer.easy, CURLOPT_PASSWORD, transfer.credential.password.c_str());
        curl_easy_setopt(transfer.easy, CURLOPT_HTTPAUTH, transfer.authMethod);
        transfer.headers.clear();
        transfer.status = 0;
        transfer.errorBuffer[0] = '\0';
        curl_multi_add_handle(m_Multi, transfer.easy);
        return;
    }

    // From here to the end the delegate may cancel; that only marks the transfer, and the Release
    // below does the rest.
    ++transfer.callbackDepth;
    if (transfer.challengeCancelled)
    {
        NSError error;
        error.code = NSURLErrorUserCancelledAuthentication;
        error.localizedDescription = "The server asked for a user name and password, and the request was cancelled";
        connection.m_Delegate->didFailWithError(connection, error);
    }
    else if (result == CURLE_OK)
    {
        // An answer without a body, such as a 204, brought no body bytes, so its response is
        // delivered now, ahead of the end.
        if (!transfer.responseDelivered)
            DeliverResponse(connection);
        if (!transfer.cancelled)
            connection.m_Delegate->didFinishLoading(connection);
    }
    else
    {
        NSError error;
        error.code = result;
        // The buffer holds libcurl's detailed text for this failure; when it is empty, the general
        // text for the code is used.
        error.localizedDescription = transfer.errorBuffer[0] != '\0' ? transfer.errorBuffer : curl_easy_strerror(result);
        connection.m_Delegate->didFailWithError(connection, error);
    }
    --transfer.callbackDepth;
    Release(connection);
}

// --- NSURLConnection -------------------------------------------------------------------------

NSURLConnection::NSURLConnection(const NSURLRequest& request, std::shared_ptr<NSURLConnectionDelegate> delegate)
    : m_Request(request), m_Delegate(std::move(delegate))
{
}

// Defined here, where Transfer is a complete type, as destroying m_Transfer requires.
NSURLConnection::~NSURLConnection() = default;

std::shared_ptr<NSURLConnection> NSURLConnection::connectionWithRequest(const NSURLRequest& request,
    std::shared_ptr<NSURLConnectionDelegate> delegate, bool startImmediately)
{
    // The shared_ptr has to exist before start(), which takes a further reference through
    // shared_from_this.
    std::shared_ptr<NSURLConnection> connection(new NSURLConnection(request, std::move(delegate)));
    if (startImmediately)
        connection->start();
    return connection;
}

void NSURLConnection::start()
{
    // Never cleared, so a connection runs once: after it has finished, failed or been cancelled,
    // another start does nothing.
    if (m_Started)
        return;
    m_Started = true;
    URLLoadingEngine::Get().Start(*this);
}

void NSURLConnection::cancel()
{
    // Does nothing before the start or after the end, when there is no transfer. A connection
    // cancelled before its start can still be started.
    URLLoadingEngine::Get().Cancel(*this);
}

bool NSURLConnection::isRunning() const
{
    return URLLoadingEngine::Get().IsRunning(*this);
}

void NSURLConnection::setTrustedCertificatesFile(const std::string& path)
{
    URLLoadingEngine::Get().SetTrustedFile(path);
}

int NSURLConnection::activeConnectionCount()
{
    return URLLoadingEngine::Get().ActiveCount();
}
