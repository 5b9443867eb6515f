// This platform's downloads over real sockets to loopback servers the tests start: bodies with and
// without a length, chunked and slow bodies, status errors, dropped connections, posts and their
// headers, credentials and challenges, redirects, trust, hostile answers, a receive buffer that
// cannot grow, cancelling and destroying a running request; files of this device read through
// file addresses, and the schemes that are refused.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "External/iOS/NSRunLoop.h"
#include "PlatformDependent/iOS/iPhoneWWW.h"
#include "Tests/Common/Http/HttpTestServer.h"
#include "Tests/Common/Http/RunLoopPump.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // Transfers hand over their data on the main run loop, so a test has to pump it to make
    // progress. The result is false when the time runs out before the condition holds; the ten
    // seconds are a ceiling, not a delay, as pumping ends once the condition is true.
    template<class Condition>
    bool PumpUntil(Condition condition, double seconds = 10.0)
    {
        return PumpMainRunLoopUntil(condition, seconds);
    }

    // The condition is never true, so the loop is served for the full time. Tests use this after a
    // stop, to give late data a chance to arrive and show that none does.
    void PumpFor(double seconds)
    {
        PumpUntil([] { return false; }, seconds);
    }

    // The download released at the end of the scope.
    // A post of no bytes (an empty form) is still post data.
    struct EmptyPost
    {
    };

    // Owns the single reference that WWW::Create returns and gives it back in the destructor. It
    // must not be copied, since both copies would release the same reference. Declared after the
    // server in a test, it is destroyed before that server.
    struct Download
    {
        // An empty post string means no post at all: a null pointer with length -1, which is sent
        // as a GET. With "a=1&b=2" the pointer is set and the length is 7, which makes it a POST.
        explicit Download(const std::string& url, const std::string& post = std::string(), const WWWHeaders& headers = {})
            : www(WWW::Create(url.c_str(), post.empty() ? nullptr : post.data(), post.empty() ? -1 : (int)post.size(), headers))
        {
        }
        // The pointer is not null and the length is 0, which is how an empty post differs from no
        // post. The tag type selects this constructor, because an empty string already means a GET
        // in the other one.
        Download(const std::string& url, EmptyPost, const WWWHeaders& headers)
            : www(WWW::Create(url.c_str(), "", 0, headers))
        {
        }
        ~Download()
        {
            if (www != nullptr)
                www->Release();
        }
        bool Finish(double seconds = 10.0)
        {
            return PumpUntil([this] { return www->HasFinished(); }, seconds);
        }
        // The length comes from GetSize and not from a terminator, so bytes of value zero inside a
        // body are kept.
        std::string Body() const { return std::string(reinterpret_cast<const char*>(www->GetData()), (size_t)www->GetSize()); }
        // Turns the null of a download without an error into an empty string, so that tests can
        // compare and search it without a null check.
        std::string Error() const { return www->GetError() ? www->GetError() : ""; }
        // The cast is unchecked and relies on WWW::Create making an iPhoneWWW on this platform. It
        // is needed for the growth counter, which the base class does not have.
        iPhoneWWW& Platform() const { return static_cast<iPhoneWWW&>(*www); }
        WWW* www;
    };

    // Makes a body in which misplaced data shows. The letters step by 7 (a, h, o, v, c), and the i
    // / 251 term shifts the sequence by one letter every 251 bytes: byte 251 is q where the plain
    // step would give p. A block that is lost, repeated or out of place thus changes the text.
    std::string Pattern(size_t size)
    {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i)
            text[i] = (char)('a' + (i * 7 + i / 251) % 26);
        return text;
    }

    HttpAnswer InParts(const std::string& head, const std::string& body, size_t parts, int delayMilliseconds)
    {
        HttpAnswer answer;
        answer.head = head;
        // Rounds up, so that no bytes are left over after the last part: 10 bytes in 3 parts give
        // a step of 4 and parts of 4, 4 and 2. An empty body gives no parts. The count of parts
        // must not be zero, as it is the divisor.
        const size_t step = (body.size() + parts - 1) / parts;
        for (size_t at = 0; at < body.size(); at += step)
            answer.parts.push_back(body.substr(at, step));
        answer.delayMilliseconds = delayMilliseconds;
        return answer;
    }

    class iPhoneWWWTest : public ::testing::Test
    {
    protected:
        // These settings are static and would leak into the next test, so they are put back even
        // when a test ends early at an ASSERT. The downloads of the test body are already
        // destroyed at this point; a connection that is still active after five seconds of pumping
        // was left behind by one of them.
        void TearDown() override
        {
            iPhoneWWW::SetReceiveBufferReallocatorForTesting(nullptr);
            iPhoneWWW::SetDownloadSizeLimit(iPhoneWWW::kDefaultDownloadSizeLimit);
            NSURLConnection::setTrustedCertificatesFile("");
            EXPECT_TRUE(PumpUntil([] { return NSURLConnection::activeConnectionCount() == 0; }, 5.0));
        }
    };
}

TEST(URLCredentials, OnlyTheAuthorityCarriesThem)
{
    struct Case
    {
        const char* url;
        const char* without;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        { "http://user:pw@127.0.0.1:8080/p", "http://127.0.0.1:8080/p", "user", "pw" },
        { "http://h/p?m=a@b.c", "http://h/p?m=a@b.c", "", "" },
        { "http://h/a@b/c", "http://h/a@b/c", "", "" },
        { "http://h#x@y", "http://h#x@y", "", "" },
        { "user@host:8080/x", "host:8080/x", "user", "" },
        { "https://name@host/", "https://host/", "name", "" },
        { "http://u:p@h?q=1@2", "http://h?q=1@2", "u", "p" },
        { "http://:secret@h/", "http://h/", "", "secret" },
        { "http://h/", "http://h/", "", "" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.without, URLWithoutCredentials(c.url)) << c.url;
        ConnectionDelegate delegate;
        delegate.parseUserAndPassword(c.url);
        EXPECT_STREQ(c.user, delegate.user) << c.url;
        EXPECT_STREQ(c.password, delegate.passwd) << c.url;
    }
    // At most 255 characters of each.
    ConnectionDelegate delegate;
    // 300 characters of each are cut to 255. That strlen returns this number also shows that a
    // terminator follows the cut text.
    delegate.parseUserAndPassword(("http://" + std::string(300, 'u') + ":" + std::string(300, 'p') + "@h/").c_str());
    EXPECT_EQ(255u, std::strlen(delegate.user));
    EXPECT_EQ(255u, std::strlen(delegate.passwd));
}

namespace
{
    // The sizes the receive buffer was grown to.
    std::vector<std::size_t> gGrownTo;
    // Behaves as realloc and notes each requested size, so a test can check the growth policy
    // without changing it. The list is global, so a test clears it before it installs this
    // function.
    void* RecordingGrowth(void* block, std::size_t size)
    {
        gGrownTo.push_back(size);
        return std::realloc(block, size);
    }
}

TEST_F(iPhoneWWWTest, ABodyWithALengthArrivesWholeGrowingFromWhatArrived)
{
    gGrownTo.clear();
    // Must be installed before the download is made, so that the first allocation is recorded too.
    iPhoneWWW::SetReceiveBufferReallocatorForTesting(&RecordingGrowth);
    const std::string body = Pattern(300000);
    HttpTestServer server([&](const HttpRequestRecord&) {
        return MakeHttpAnswer(200, body, { { "Content-Type", "text/plain" }, { "X-Extra", "one" } });
    });
    Download download(server.Url("/file"));
    // The run loop has not been pumped since the download was created, so nothing can have been
    // handed over yet.
    EXPECT_FALSE(download.www->HasFinished());
    EXPECT_EQ(0.0f, download.www->GetProgress());
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("", download.Error());
    EXPECT_EQ(body, download.Body());
    EXPECT_EQ((std::int32_t)body.size(), download.www->GetExpectedSize());
    EXPECT_FLOAT_EQ(1.0f, download.www->GetProgress());
    EXPECT_FLOAT_EQ(1.0f, download.www->GetUploadProgress());
    EXPECT_EQ(0.0, download.www->GetETA());
    // Geometric growth, at most to the announced length: a handful of growths, the last one
    // exactly to the length.
    ASSERT_FALSE(gGrownTo.empty());
    EXPECT_LE(gGrownTo.size(), 6u);
    // The download's own counter and the recorded calls must agree; other tests rely on the
    // counter alone.
    EXPECT_EQ((int)gGrownTo.size(), download.Platform().GetReceiveBufferReallocations());
    EXPECT_EQ(body.size(), gGrownTo.back());
    // Each growth at least doubles the one before, unless doubling would pass the announced
    // length, in which case it goes to that length. After 65536 the next must be at least 131072;
    // after 262144 the double exceeds 300000, so 300000 is enough.
    for (std::size_t i = 1; i < gGrownTo.size(); ++i)
        EXPECT_GE(gGrownTo[i], gGrownTo[i - 1] * 2 > body.size() ? body.size() : gGrownTo[i - 1] * 2);
    EXPECT_TRUE(WWW::IsDone(*download.www));
    EXPECT_EQ(server.Url("/file"), download.www->GetUrl());
    const std::string headers = download.www->GetResponseHeaders();
    // The headers are reported as one text with a line of "Name: value" for each, ended by a bare
    // line feed and not by the carriage return and line feed of the wire.
    EXPECT_NE(std::string::npos, headers.find("Content-Type: text/plain\n"));
    EXPECT_NE(std::string::npos, headers.find("X-Extra: one\n"));
    EXPECT_NE(std::string::npos, headers.find("Content-Length: 300000\n"));
    ASSERT_EQ(1u, server.RequestCount());
    EXPECT_EQ("GET", server.Requests()[0].method);
    EXPECT_EQ("/file", server.Requests()[0].target);
}

TEST_F(iPhoneWWWTest, WithoutALengthTheProgressStaysZeroThroughASlowBody)
{
    const std::string body = Pattern(40000);
    HttpTestServer server([&](const HttpRequestRecord&) {
        // Eight parts of 5000 bytes, 30 ms apart, so that the test can look at the download
        // between them. There is no Content-Length; the end of the body is the close of the
        // connection.
        return InParts("HTTP/1.1 200 OK\r\nConnection: close\r\n", body, 8, 30);
    });
    Download download(server.Url("/slow"));
    float highest = 0.0f;
    bool sawPartial = false;
    // The condition is also used as a probe: each time it is asked it samples the progress and
    // notes whether data was there before the end. Checking only afterwards would miss a progress
    // that rose and fell back.
    ASSERT_TRUE(PumpUntil([&] {
        highest = std::max(highest, download.www->GetProgress());
        sawPartial = sawPartial || (download.www->GetPartialSize() > 0 && !download.www->HasFinished());
        return download.www->HasFinished();
    }));
    EXPECT_TRUE(sawPartial);
    EXPECT_EQ(0.0f, highest);
    // Without a length there is nothing to divide by, so the progress is 0 even when the body is
    // complete. Callers have to ask HasFinished instead of waiting for 1.
    EXPECT_EQ(0.0f, download.www->GetProgress());
    EXPECT_EQ(body, download.Body());
    EXPECT_EQ("", download.Error());
    // With no announced length to cap the buffer, it has to grow as the parts come in, more than
    // once for 40000 bytes.
    EXPECT_GT(download.Platform().GetReceiveBufferReallocations(), 1);
}

TEST_F(iPhoneWWWTest, AChunkedBodyArrivesDecoded)
{
    const std::string body = Pattern(9000);
    HttpTestServer server([&](const HttpRequestRecord&) {
        HttpAnswer answer = InParts("HTTP/1.1 200 OK\r\nConnection: close\r\n", body, 5, 5);
        // The server then frames each of the five parts of 1800 bytes as a chunk. Equality with
        // the plain body shows that sizes and separators were removed, while the header that
        // announced them is still reported.
        answer.chunked = true;
        return answer;
    });
    Download download(server.Url("/chunks"));
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("", download.Error());
    EXPECT_EQ(body, download.Body());
    EXPECT_NE(std::string::npos, download.www->GetResponseHeaders().find("Transfer-Encoding: chunked\n"));
}

TEST_F(iPhoneWWWTest, AStatusOutsideTwoHundredIsAnErrorWithItsReasonAndNoData)
{
    struct Case
    {
        int status;
        const char* error;
    };
    const Case cases[] = { { 404, "404 Not Found" }, { 500, "500 Internal Server Error" }, { 403, "403 Forbidden" } };
    for (const Case& c : cases)
    {
        // The server sends a body with the error, and the download must not offer it as data: a
        // caller that looks only at the size would take the error page for the file.
        HttpTestServer server([&](const HttpRequestRecord&) { return MakeHttpAnswer(c.status, "a page about the error"); });
        Download download(server.Url("/missing"));
        ASSERT_TRUE(download.Finish());
        EXPECT_EQ(c.error, download.Error());
        EXPECT_EQ(0, download.www->GetSize());
        EXPECT_TRUE(download.www->HasFinished());
    }
}

TEST_F(iPhoneWWWTest, ADroppedConnectionGivesTheTransportErrorAndKeepsWhatArrived)
{
    const std::string part = Pattern(3000);
    HttpTestServer server([&](const HttpRequestRecord&) {
        HttpAnswer answer;
        // 10000 bytes are announced and 3000 sent before the drop, so the progress stops at 0.3.
        // The bytes that came are kept, unlike the body of a status error.
        answer.head = "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\nConnection: close\r\n";
        answer.parts = { part };
        answer.drop = true;
        return answer;
    });
    Download download(server.Url("/drop"));
    ASSERT_TRUE(download.Finish());
    EXPECT_FALSE(download.Error().empty());
    // The status was 200, so the error has to describe the lost connection; quoting the status
    // would hide what went wrong.
    EXPECT_EQ(std::string::npos, download.Error().find("200"));
    EXPECT_EQ(part, download.Body());
    EXPECT_FLOAT_EQ(0.3f, download.www->GetProgress());
}

TEST_F(iPhoneWWWTest, APostSendsItsBodyLengthAndHeadersInKeyOrder)
{
    HttpTestServer server([](const HttpRequestRecord&) { return MakeHttpAnswer(200, "ok"); });
    // The list is out of order and holds a wrong length on purpose. The keys must come out as
    // Content-Type, X-Alpha, X-Zeta, and the 999 must be replaced by the real 7 bytes of
    // "a=1&b=2".
    const WWWHeaders headers = { { "X-Zeta", "last" }, { "Content-Type", "application/x-www-form-urlencoded" },
        { "X-Alpha", "first" }, { "Content-Length", "999" } };
    Download download(server.Url("/form"), "a=1&b=2", headers);
    EXPECT_EQ(0.0f, download.www->GetUploadProgress());
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("ok", download.Body());
    EXPECT_FLOAT_EQ(1.0f, download.www->GetUploadProgress());
    ASSERT_EQ(1u, server.RequestCount());
    const HttpRequestRecord request = server.Requests()[0];
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ("a=1&b=2", request.body);
    ASSERT_NE(nullptr, request.Header("Content-Length"));
    EXPECT_EQ("7", *request.Header("Content-Length"));
    // The length is written once, from the body; the caller's headers go in the map's key order.
    const size_t length = request.raw.find("Content-Length: 7\r\n");
    const size_t type = request.raw.find("Content-Type: application/x-www-form-urlencoded\r\n");
    const size_t alpha = request.raw.find("X-Alpha: first\r\n");
    const size_t zeta = request.raw.find("X-Zeta: last\r\n");
    ASSERT_NE(std::string::npos, length);
    EXPECT_EQ(std::string::npos, request.raw.find("Content-Length", length + 1));
    ASSERT_NE(std::string::npos, type);
    ASSERT_NE(std::string::npos, alpha);
    ASSERT_NE(std::string::npos, zeta);
    EXPECT_LT(type, alpha);
    EXPECT_LT(alpha, zeta);
    EXPECT_EQ(std::string::npos, request.raw.find("999"));
}

// A post of no bytes (a form without fields, an empty array) is a post with its headers and a
// length of 0, not a GET.
TEST_F(iPhoneWWWTest, AnEmptyPostIsAPostWithItsHeadersAndALengthOfZero)
{
    HttpTestServer server([](const HttpRequestRecord& request) {
        // A request that went out as a GET would be answered with 405 and show up as an error, so
        // the method is checked by the server's answer as well as by the record.
        return request.method == "POST" ? MakeHttpAnswer(200, "posted") : MakeHttpAnswer(405, "");
    });
    Download download(server.Url("/form"), EmptyPost{}, { { "Content-Type", "application/x-www-form-urlencoded" } });
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("", download.Error());
    EXPECT_EQ("posted", download.Body());
    ASSERT_EQ(1u, server.RequestCount());
    const HttpRequestRecord request = server.Requests()[0];
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ("", request.body);
    ASSERT_NE(nullptr, request.Header("Content-Length"));
    EXPECT_EQ("0", *request.Header("Content-Length"));
    ASSERT_NE(nullptr, request.Header("Content-Type"));
    EXPECT_EQ("application/x-www-form-urlencoded", *request.Header("Content-Type"));
}

// A post that a 302 or 303 sends elsewhere is asked again as a GET, without the body and without
// its length (a server that honours a length would wait for a body that never comes).
TEST_F(iPhoneWWWTest, APostRedirectedToAGetCarriesNoLength)
{
    for (const int status : { 302, 303 })
    {
        HttpTestServer server([&](const HttpRequestRecord& request) {
            if (request.target == "/form")
                return MakeHttpAnswer(status, "", { { "Location", "/done" } });
            return MakeHttpAnswer(200, "done");
        });
        Download download(server.Url("/form"), "a=1&b=2", { { "X-Token", "t" } });
        // Five seconds are plenty for two local requests. If the second one still announced a
        // length, a server waiting for that many bytes would let the time run out here.
        ASSERT_TRUE(download.Finish(5.0)) << status;
        EXPECT_EQ("", download.Error()) << status;
        EXPECT_EQ("done", download.Body()) << status;
        ASSERT_EQ(2u, server.RequestCount()) << status;
        const HttpRequestRecord first = server.Requests()[0];
        const HttpRequestRecord second = server.Requests()[1];
        EXPECT_EQ("POST", first.method);
        EXPECT_EQ("a=1&b=2", first.body);
        // Method, body and length have to change together: a GET that kept the length would
        // announce bytes it does not send.
        EXPECT_EQ("GET", second.method) << status;
        EXPECT_EQ("/done", second.target);
        EXPECT_EQ(nullptr, second.Header("Content-Length")) << status << ": " << second.raw;
        EXPECT_EQ("", second.body);
    }
}

// One download holds at most the size limit: an answer announcing more is refused at its headers,
// a body without a length is stopped at the limit keeping what arrived, and an announced length
// buys no memory before its bytes arrive.
TEST_F(iPhoneWWWTest, ADownloadStaysWithinItsSizeLimit)
{
    // The three blocks below share this limit and differ in the answer: too much announced, too
    // much sent without a length, and less sent than announced.
    const std::size_t limit = 100000;
    iPhoneWWW::SetDownloadSizeLimit(limit);
    EXPECT_EQ(limit, iPhoneWWW::GetDownloadSizeLimit());
    const std::string tooLarge = "WWW: the download is larger than its limit of 100000 bytes";
    {
        HttpTestServer server([](const HttpRequestRecord&) {
            HttpAnswer answer;
            // The announced size still fits into a signed 32-bit number, so it is the limit that
            // refuses it and not an overflow. The 5000 bytes that follow are not taken, hence a
            // size of 0.
            answer.head = "HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\nConnection: close\r\n";
            answer.parts = { std::string(5000, 'x') };
            return answer;
        });
        LogCapture log;
        Download download(server.Url("/announced"));
        ASSERT_TRUE(download.Finish());
        EXPECT_EQ(tooLarge, download.Error());
        EXPECT_EQ(0, download.www->GetSize());
        EXPECT_EQ(1u, log.CountContaining(tooLarge));
    }
    {
        const std::string body = Pattern(300000);
        HttpTestServer server([&](const HttpRequestRecord&) {
            // 30 parts of 10000 bytes with no length, so the excess can be noticed only while
            // receiving. What was kept must be a prefix of the body within the limit; its exact
            // size is left open, since it depends on how the data was cut up on the way.
            return InParts("HTTP/1.1 200 OK\r\nConnection: close\r\n", body, 30, 2);
        });
        LogCapture log;
        Download download(server.Url("/endless"));
        ASSERT_TRUE(download.Finish());
        EXPECT_EQ(tooLarge, download.Error());
        const std::string kept = download.Body();
        EXPECT_GT(kept.size(), 0u);
        EXPECT_LE(kept.size(), limit);
        EXPECT_EQ(body.substr(0, kept.size()), kept);
        // Data may still be on its way when the limit is hit, yet the message is logged once for
        // the download and not once for each late part.
        EXPECT_EQ(1u, log.CountContaining(tooLarge));
    }
    {
        // Announces 90 000 bytes, sends 1 000 and closes: the buffer never took the announced size.
        gGrownTo.clear();
        iPhoneWWW::SetReceiveBufferReallocatorForTesting(&RecordingGrowth);
        HttpTestServer server([](const HttpRequestRecord&) {
            HttpAnswer answer;
            answer.head = "HTTP/1.1 200 OK\r\nContent-Length: 90000\r\nConnection: close\r\n";
            answer.parts = { std::string(1000, 'y') };
            return answer;
        });
        Download download(server.Url("/short"));
        ASSERT_TRUE(download.Finish());
        ASSERT_FALSE(gGrownTo.empty());
        // Only 1000 bytes arrive, so the buffer is sized from those and stays at or below 16 KiB.
        // A buffer taken at the headers would have been 90000 bytes.
        EXPECT_LE(*std::max_element(gGrownTo.begin(), gGrownTo.end()), 16u * 1024u);
    }
    // Limits are whole bytes of a 32-bit size.
    iPhoneWWW::SetDownloadSizeLimit(0);
    EXPECT_EQ(1u, iPhoneWWW::GetDownloadSizeLimit());
    iPhoneWWW::SetDownloadSizeLimit(std::size_t(1) << 40);
    EXPECT_EQ(2147483647u, iPhoneWWW::GetDownloadSizeLimit());
}

TEST_F(iPhoneWWWTest, HeadersWithoutPostDataAreNotSent)
{
    HttpTestServer server([](const HttpRequestRecord&) { return MakeHttpAnswer(200, "plain"); });
    // The empty string makes this a download without post data. The caller's headers are dropped
    // with it, so they cannot be used to send something along with a GET.
    Download download(server.Url("/get"), std::string(), { { "X-Secret", "1" } });
    ASSERT_TRUE(download.Finish());
    ASSERT_EQ(1u, server.RequestCount());
    EXPECT_EQ("GET", server.Requests()[0].method);
    EXPECT_EQ(nullptr, server.Requests()[0].Header("X-Secret"));
}

namespace
{
    // Answers 401 with a Basic challenge until the request carries exactly this user and password.
    HttpAnswer Guarded(const HttpRequestRecord& request, const std::string& expected)
    {
        // The header is null when the request has none, which is the case for the first request of
        // a download, so it has to be checked before it is compared.
        const std::string* authorization = request.Header("Authorization");
        if (authorization != nullptr && *authorization == "Basic " + expected)
            return MakeHttpAnswer(200, "secret page");
        return MakeHttpAnswer(401, "denied", { { "WWW-Authenticate", "Basic realm=\"test\"" } });
    }
}

TEST_F(iPhoneWWWTest, CredentialsInTheUrlAnswerTheServersChallenge)
{
    // "user:pw" in base64.
    HttpTestServer server([](const HttpRequestRecord& request) { return Guarded(request, "dXNlcjpwdw=="); });
    // Written out by hand because server.Url gives an address without credentials. The reported
    // address must equal that plain one: user and password are taken out before the request is
    // made.
    const std::string url = "http://user:pw@127.0.0.1:" + std::to_string(server.port()) + "/p";
    Download download(url);
    EXPECT_EQ(server.Url("/p"), download.www->GetUrl());
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("", download.Error());
    EXPECT_EQ("secret page", download.Body());
    const auto requests = server.Requests();
    // The first request goes out without credentials, even though they are known, and gets the
    // 401. The second one answers the challenge. A server that does not ask is therefore not told
    // them.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(nullptr, requests[0].Header("Authorization"));
    EXPECT_EQ(std::string::npos, requests[0].raw.find("user"));
    ASSERT_NE(nullptr, requests[1].Header("Authorization"));
}

TEST_F(iPhoneWWWTest, WithoutCredentialsAChallengeEndsInItsStatus)
{
    HttpTestServer server([](const HttpRequestRecord& request) { return Guarded(request, "dXNlcjpwdw=="); });
    Download download(server.Url("/p"));
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("401 Unauthorized", download.Error());
    EXPECT_EQ(0, download.www->GetSize());
    const auto requests = server.Requests();
    // One request and no second attempt: with nothing to answer the challenge, the 401 is treated
    // like other status errors, with its reason as the error and no data.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(nullptr, requests[0].Header("Authorization"));
}

TEST_F(iPhoneWWWTest, CredentialsNeverGoToTheHostARedirectLedTo)
{
    // Declared before the redirecting server, whose answer captures it by reference and asks it
    // for its address.
    HttpTestServer other([](const HttpRequestRecord& request) { return Guarded(request, "dXNlcjpwdw=="); });
    HttpTestServer first([&](const HttpRequestRecord&) {
        return MakeHttpAnswer(302, "", { { "Location", other.Url("/elsewhere") } });
    });
    const std::string url = "http://user:pw@127.0.0.1:" + std::to_string(first.port()) + "/start";
    Download download(url);
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("401 Unauthorized", download.Error());
    // The second host did challenge the download, so the credentials were asked for and withheld.
    // The first host did not ask, and so has not seen them either.
    for (const HttpRequestRecord& request : other.Requests())
        EXPECT_EQ(nullptr, request.Header("Authorization"));
    for (const HttpRequestRecord& request : first.Requests())
        EXPECT_EQ(nullptr, request.Header("Authorization"));
}

TEST_F(iPhoneWWWTest, AnAtSignInTheQueryStaysInTheUrl)
{
    HttpTestServer server([](const HttpRequestRecord&) { return MakeHttpAnswer(200, "found"); });
    const std::string url = server.Url("/p?m=a@b.c");
    Download download(url);
    // The at sign comes after the question mark, so the address is reported and requested as
    // given. Taken for credentials, it would have cut the address down to "b.c".
    EXPECT_EQ(url, download.www->GetUrl());
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("found", download.Body());
    ASSERT_EQ(1u, server.RequestCount());
    EXPECT_EQ("/p?m=a@b.c", server.Requests()[0].target);
}

TEST_F(iPhoneWWWTest, RedirectsAreFollowedToTheSameAndToAnotherHost)
{
    HttpTestServer other([](const HttpRequestRecord&) { return MakeHttpAnswer(200, "the other host"); });
    // The chain has both kinds of target: /a leads to the relative /b on the same server, and /b
    // to a full address on the other one. That makes two requests here and one there.
    HttpTestServer server([&](const HttpRequestRecord& request) {
        if (request.target == "/a")
            return MakeHttpAnswer(301, "moved", { { "Location", "/b" } });
        if (request.target == "/b")
            return MakeHttpAnswer(307, "", { { "Location", other.Url("/c") } });
        return MakeHttpAnswer(404, "");
    });
    Download download(server.Url("/a"));
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("", download.Error());
    EXPECT_EQ("the other host", download.Body());
    EXPECT_EQ(2u, server.RequestCount());
    EXPECT_EQ(1u, other.RequestCount());
    // Only the final answer's headers are reported.
    EXPECT_EQ(std::string::npos, download.www->GetResponseHeaders().find("Location"));
}

TEST_F(iPhoneWWWTest, HostileAnswersEndCleanly)
{
    // The length is among the first headers and the body is only 2 bytes, so this case tests the
    // amount of headers and nothing else.
    std::string manyHeaders = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n";
    for (int i = 0; i < 10000; ++i)
        manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    struct Case
    {
        const char* name;
        HttpAnswer answer;
        bool fails;         // an error is expected
        const char* body;   // when it does not fail
    };
    auto raw = [](const std::string& head, const std::string& body) {
        HttpAnswer answer;
        answer.head = head;
        answer.parts = { body };
        return answer;
    };
    // Junk in place of the status line has to fail without data. A length of 4 with 8 bytes sent
    // gives "abcd", as the length decides where the body ends. Ten thousand headers are accepted.
    const Case cases[] = {
        { "junk status line", raw("GARBAGE\r\n", "body"), true, "" },
        { "body longer than its length", raw("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n", "abcdefgh"),
            false, "abcd" },
        { "ten thousand headers", raw(manyHeaders, "ok"), false, "ok" },
    };
    for (const Case& c : cases)
    {
        HttpTestServer server([&](const HttpRequestRecord&) { return c.answer; });
        Download download(server.Url("/hostile"));
        ASSERT_TRUE(download.Finish()) << c.name;
        if (c.fails)
        {
            EXPECT_FALSE(download.Error().empty()) << c.name;
            EXPECT_EQ(0, download.www->GetSize()) << c.name;
        }
        else
        {
            EXPECT_EQ("", download.Error()) << c.name;
            EXPECT_EQ(c.body, download.Body()) << c.name;
        }
    }
}

TEST_F(iPhoneWWWTest, AHeaderLineWithoutAColonIsLeftOutOrRefused)
{
    HttpTestServer server([](const HttpRequestRecord&) {
        HttpAnswer answer;
        answer.head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nno colon here\r\nX-Good: yes\r\nConnection: close\r\n";
        answer.parts = { "ok" };
        return answer;
    });
    Download download(server.Url("/colon"));
    ASSERT_TRUE(download.Finish());
    // Both outcomes are allowed, since the parser below may skip the line or reject the answer.
    // What must hold either way: the line is not reported as a header, and a rejected answer
    // brings no data.
    if (download.Error().empty())
    {
        EXPECT_EQ("ok", download.Body());
        EXPECT_EQ(std::string::npos, download.www->GetResponseHeaders().find("no colon"));
    }
    else
        EXPECT_EQ(0, download.www->GetSize());
}

TEST_F(iPhoneWWWTest, AnEndlessRedirectLoopFails)
{
    HttpTestServer server([&](const HttpRequestRecord&) { return MakeHttpAnswer(302, "", { { "Location", "/again" } }); });
    Download download(server.Url("/again"));
    ASSERT_TRUE(download.Finish());
    EXPECT_FALSE(download.Error().empty());
    EXPECT_EQ(0, download.www->GetSize());
    // The bound is the number of redirects allowed plus the first request. It is an upper bound
    // only, so a lower limit in the connection would pass too.
    EXPECT_LE(server.RequestCount(), (size_t)NSURLConnection::kMaximumRedirects + 1);
}

TEST_F(iPhoneWWWTest, AnUntrustedServerFailsAndATrustedOneAnswers)
{
    const TestCertificate certificate = TestCertificate::Make();
    HttpTestServer server([](const HttpRequestRecord&) { return MakeHttpAnswer(200, "over tls"); }, &certificate);
    {
        // The certificate was made for this test and nothing has been told to accept it yet, so
        // the transfer has to fail before any of the page is delivered.
        Download download(server.Url("/tls"));
        ASSERT_TRUE(download.Finish());
        EXPECT_FALSE(download.Error().empty());
        EXPECT_EQ(0, download.www->GetSize());
    }
    const std::string file = certificate.WriteCertificateFile("orvel-web-authority");
    // Applies to the whole process and is read by the connections made after it. The server is the
    // same in both blocks, so this setting is the one difference between failing and answering.
    NSURLConnection::setTrustedCertificatesFile(file);
    {
        Download download(server.Url("/tls"));
        ASSERT_TRUE(download.Finish());
        EXPECT_EQ("", download.Error());
        EXPECT_EQ("over tls", download.Body());
    }
    // The file is removed only after the second transfer has ended, as the connection needs it
    // while it verifies the server.
    std::remove(file.c_str());
}

namespace
{
    int gGrowths = 0;
    int gFailAtGrowth = 0;
    // Returns null at one chosen call and acts as realloc at the others. The null comes without
    // touching the block, so the old bytes stay valid, as with a real failed realloc. The count
    // starts at 1, so a chosen call of 0 would not fail at all.
    void* FailingGrowth(void* block, std::size_t size)
    {
        return ++gGrowths == gFailAtGrowth ? nullptr : std::realloc(block, size);
    }
}

TEST_F(iPhoneWWWTest, AReceiveBufferThatCannotGrowFinishesWithAnErrorAndKeepsItsBytes)
{
    const std::string body = Pattern(200000);
    HttpTestServer server([&](const HttpRequestRecord&) {
        return InParts("HTTP/1.1 200 OK\r\nConnection: close\r\n", body, 20, 5);
    });
    gGrowths = 0;
    // The first two growths succeed, so bytes have arrived that can be kept. Only the third fails:
    // a fourth would succeed again, so a download that went on after the error would be caught by
    // the size check at the end.
    gFailAtGrowth = 3;
    iPhoneWWW::SetReceiveBufferReallocatorForTesting(&FailingGrowth);
    LogCapture log;
    Download download(server.Url("/big"));
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ(iPhoneWWW::kOutOfMemoryError, download.Error());
    EXPECT_EQ(1u, log.CountContaining("WWW: out of memory"));
    const std::string kept = download.Body();
    // The kept bytes are a true prefix of the body: some, but not all, and nothing from the part
    // that did not fit.
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), body.size());
    EXPECT_EQ(body.substr(0, kept.size()), kept);
    // Nothing arrives after the failure.
    PumpFor(0.1);
    EXPECT_EQ(kept.size(), (size_t)download.www->GetSize());
}

TEST_F(iPhoneWWWTest, CancelStopsTheTransferAtOnce)
{
    const std::string body = Pattern(100000);
    HttpTestServer server([&](const HttpRequestRecord&) {
        // 50 parts of 2000 bytes, 20 ms apart, take about a second. That leaves ample time to
        // cancel after the first bytes and before the last.
        return InParts("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n", body, 50, 20);
    });
    Download download(server.Url("/long"));
    ASSERT_TRUE(PumpUntil([&] { return download.www->GetSize() > 0; }));
    download.www->Cancel();
    // These checks come before the loop is pumped again, so Cancel has to finish the download and
    // drop the connection within the call itself.
    EXPECT_TRUE(download.www->HasFinished());
    EXPECT_EQ(iPhoneWWW::kCancelledError, download.Error());
    EXPECT_EQ(0, NSURLConnection::activeConnectionCount());
    const std::int32_t size = download.www->GetSize();
    // The server still has parts to send. Pumping gives them a chance to be delivered, and the
    // unchanged size shows that the cancelled download no longer takes them.
    PumpFor(0.1);
    EXPECT_EQ(size, download.www->GetSize());
    EXPECT_LT(size, (std::int32_t)body.size());
}

TEST_F(iPhoneWWWTest, DestroyingARunningRequestStopsItsTransfer)
{
    const std::string body = Pattern(100000);
    HttpTestServer server([&](const HttpRequestRecord&) {
        return InParts("HTTP/1.1 200 OK\r\nConnection: close\r\n", body, 50, 20);
    });
    // Held as a plain pointer and not in a Download, because the one reference is given up by
    // another thread and must not be released again at the end of the scope.
    WWW* www = WWW::Create(server.Url("/long").c_str(), nullptr, -1, {});
    ASSERT_TRUE(PumpUntil([&] { return www->GetSize() > 0; }));
    EXPECT_EQ(1, NSURLConnection::activeConnectionCount());
    // The last reference goes from another thread while the main thread keeps pumping.
    std::thread releaser([www] { www->Release(); });
    // Pumping comes before the join: the connection belongs to the main run loop, and joining
    // first would leave that loop unserved while the release is under way. The result is not
    // checked here, as the count is compared right after the join.
    PumpUntil([] { return NSURLConnection::activeConnectionCount() == 0; }, 5.0);
    releaser.join();
    EXPECT_EQ(0, NSURLConnection::activeConnectionCount());
    // Anything still scheduled for the destroyed download would run now and touch it.
    PumpFor(0.1);
}

// A run loop serves only what is registered for the mode it runs in. A connection registered just
// for the default mode would stand still here, and the body would not arrive.
TEST_F(iPhoneWWWTest, TheFramesTrackingModeSlicesServeTransfersToo)
{
    const std::string body = Pattern(50000);
    HttpTestServer server([&](const HttpRequestRecord&) { return InParts("HTTP/1.1 200 OK\r\nConnection: close\r\n", body, 4, 5); });
    Download download(server.Url("/tracked"));
    // Slices of a millisecond, as the frame driver gives the tracking mode.
    PumpMainRunLoopUntil([&] { return download.www->HasFinished(); }, 10.0, UITrackingRunLoopMode, 0.001);
    ASSERT_TRUE(download.www->HasFinished());
    EXPECT_EQ(body, download.Body());
}

TEST(FileURLs, OnlyThisDevicesAbsolutePathsAreLocal)
{
    struct Case
    {
        const char* url;
        bool local;
        const char* path;
    };
    // The scheme and "localhost" ignore case, and query and fragment are cut off. Escapes are
    // decoded, so %20 becomes a space and %2F a slash, while a percent sign without two hex digits
    // stays as it is. An escaped zero byte is refused because it would end the path early when it
    // is passed to the system.
    const Case cases[] = {
        { "file:///tmp/a.content", true, "/tmp/a.content" },
        { "FILE:///tmp/a", true, "/tmp/a" },
        { "file://localhost/tmp/a", true, "/tmp/a" },
        { "file://LocalHost/tmp/a", true, "/tmp/a" },
        { "file:/tmp/a", true, "/tmp/a" },
        { "file:///tmp/with%20space%2Fx", true, "/tmp/with space/x" },
        { "file:///tmp/a?version=2#part", true, "/tmp/a" },
        { "file:///tmp/100%", true, "/tmp/100%" },
        { "file:///tmp/%zz", true, "/tmp/%zz" },
        { "file://server/share/a", false, "" },
        { "file://", false, "" },
        { "file:relative/a", false, "" },
        { "file:///tmp/a%00b", false, "" },
        { "http://127.0.0.1/a", false, "" },
        { "ftp://127.0.0.1/a", false, "" },
    };
    for (const Case& c : cases)
    {
        // The path is preset so that a refusal can be checked fully: on false the function must
        // leave the caller's string as it was.
        std::string path = "unchanged";
        EXPECT_EQ(c.local, LocalPathOfFileURL(c.url, path)) << c.url;
        EXPECT_EQ(c.local ? std::string(c.path) : std::string("unchanged"), path) << c.url;
    }
    // The test looks at the scheme together with its colon and at the start of the address, so
    // "files:" and a "file:" further inside do not count.
    EXPECT_TRUE(IsFileURL("File:///x"));
    EXPECT_FALSE(IsFileURL("files:///x"));
    EXPECT_FALSE(IsFileURL("http://h/file:"));
}

TEST_F(iPhoneWWWTest, AFileAddressReadsTheFileWithoutTheNetwork)
{
    TemporaryFolder folder;
    const std::string body = Pattern(600000);  // more than one read
    const std::string path = folder.Write("bundle one.content", body);
    // The space in the name is written as %20, so the file is found only if the address is
    // decoded. The reported address keeps the escape.
    const std::string url = "file://" + folder.Path() + "/bundle%20one.content";
    Download download(url);
    EXPECT_FALSE(download.www->HasFinished()) << "the read waits for the run loop";
    // A file read is counted like a network connection, which is why the check in TearDown covers
    // these downloads as well.
    EXPECT_EQ(1, NSURLConnection::activeConnectionCount());
    ASSERT_TRUE(download.Finish());
    EXPECT_EQ("", download.Error());
    EXPECT_EQ(body, download.Body());
    EXPECT_EQ((std::int32_t)body.size(), download.www->GetExpectedSize());
    EXPECT_FLOAT_EQ(1.0f, download.www->GetProgress());
    // The file's size is known from the start, yet the buffer still grows by doubling from what
    // has been read. For 600000 bytes that takes a few steps, not one for each read.
    EXPECT_LE(download.Platform().GetReceiveBufferReallocations(), 7);
    EXPECT_EQ("", download.www->GetResponseHeaders());
    EXPECT_EQ(url, download.www->GetUrl());
    EXPECT_EQ(0, NSURLConnection::activeConnectionCount());

    // An empty file is a finished download of nothing.
    Download empty("file://" + folder.Write("empty", ""));
    ASSERT_TRUE(empty.Finish());
    EXPECT_EQ("", empty.Error());
    EXPECT_EQ(0, empty.www->GetSize());
}

TEST_F(iPhoneWWWTest, AFileThatCannotBeReadFailsAsADownloadDoes)
{
    TemporaryFolder folder;
    folder.Write("plain", "text");
    const std::string fifo = folder / "pipe";
    // A named pipe exists and is no folder, but opening one for reading normally blocks until a
    // writer comes. It has to be recognised by its type, or the download would hang instead of
    // failing.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    struct Case
    {
        std::string url;
        std::string error;
    };
    // A path that runs through a plain file is reported like a missing one. A folder and a pipe
    // exist, so they get messages of their own, and a foreign host is refused by its address
    // before any file is looked at.
    const Case cases[] = {
        { "file://" + folder.Path() + "/missing", "The file does not exist: " + folder.Path() + "/missing" },
        { "file://" + folder.Path() + "/plain/below", "The file does not exist: " + folder.Path() + "/plain/below" },
        { "file://" + folder.Path(), "The address names a folder, not a file: " + folder.Path() },
        { "file://" + fifo, "The file could not be read: " + fifo + " (not a regular file)" },
        { "file://elsewhere" + folder.Path() + "/plain",
            "Only files of this device can be read from a file address: file://elsewhere" + folder.Path() + "/plain" },
    };
    for (const Case& c : cases)
    {
        Download download(c.url);
        ASSERT_TRUE(download.Finish()) << c.url;
        EXPECT_EQ(c.error, download.Error()) << c.url;
        EXPECT_EQ(0, download.www->GetSize()) << c.url;
    }
}

TEST_F(iPhoneWWWTest, OtherSchemesAndRedirectsToFilesAreRefused)
{
    TemporaryFolder folder;
    const std::string secret = folder.Write("secret", "local only");
    // Each of these fails as a finished download with an error, so a caller waiting for the end is
    // not left hanging by an address that cannot be served.
    for (const std::string url : { "ftp://127.0.0.1/x", "gopher://127.0.0.1/x", "data:text/plain,hello", "ldap://127.0.0.1/" })
    {
        Download download(url);
        ASSERT_TRUE(download.Finish()) << url;
        EXPECT_FALSE(download.Error().empty()) << url;
        EXPECT_EQ(0, download.www->GetSize()) << url;
    }
    // File addresses are allowed when the caller asks for one, but not as the target of a
    // redirect: otherwise a server could choose which local file is read. The file exists and is
    // readable, so only this rule keeps its text out of the body.
    HttpTestServer server([&](const HttpRequestRecord&) { return MakeHttpAnswer(302, "", { { "Location", "file://" + secret } }); });
    Download redirected(server.Url("/to-file"));
    ASSERT_TRUE(redirected.Finish());
    EXPECT_FALSE(redirected.Error().empty());
    EXPECT_EQ(std::string::npos, redirected.Body().find("local only"));
}

TEST_F(iPhoneWWWTest, CancellingAFileReadBeforeItsTurnDeliversNothing)
{
    TemporaryFolder folder;
    Download download("file://" + folder.Write("data", "bytes"));
    // The read has not started, as the run loop was not pumped since the download was made. Cancel
    // therefore has to remove a read that is still waiting.
    download.www->Cancel();
    EXPECT_EQ(iPhoneWWW::kCancelledError, download.Error());
    EXPECT_EQ(0, NSURLConnection::activeConnectionCount());
    PumpFor(0.05);
    EXPECT_EQ(0, download.www->GetSize());
    // Destroying an unread one stops it too.
    WWW* dropped = WWW::Create(("file://" + folder / "data").c_str(), nullptr, -1, {});
    // This was the only reference, so the waiting read has to be withdrawn with the download.
    // Pumping afterwards would otherwise run it for an object that no longer exists.
    dropped->Release();
    EXPECT_EQ(0, NSURLConnection::activeConnectionCount());
    PumpFor(0.05);
}

// A body of exactly the size limit arrives whole, its length announced or not, and a byte more
// fails with the limit's line. The body comes in parts of at most 16 KiB (what the transfer hands
// over at a time) a moment apart, cut so that the receive buffer (doubled from what has arrived)
// is last too small when the last part comes: it grows at the limit itself.
TEST_F(iPhoneWWWTest, ABodyOfExactlyTheLimitArrivesWholeAndAByteMoreFails)
{
    const std::size_t limit = 100000;
    iPhoneWWW::SetDownloadSizeLimit(limit);
    const std::string tooLarge = "WWW: the download is larger than its limit of 100000 bytes";
    // Grown to 32768 at the first part, to 97536 at the third, to the limit at the last (one byte
    // more there for the body past the limit).
    const std::size_t kParts[] = { 16384, 16384, 16000, 16384, 16384, 16000, 16384 };
    // Size and announcement are varied separately because they are checked at different places: an
    // announced size at the headers, an unannounced one only when the byte past the limit arrives.
    const struct { const char* name; std::size_t size; bool withLength; } cases[] = {
        { "the limit, with its length", limit, true },
        { "the limit, without a length", limit, false },
        { "a byte more, with its length", limit + 1, true },
        { "a byte more, without a length", limit + 1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string body = Pattern(c.size);
        HttpTestServer server([&](const HttpRequestRecord&) {
            HttpAnswer answer;
            answer.head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
            if (c.withLength)
                answer.head += "Content-Length: " + std::to_string(c.size) + "\r\n";
            for (std::size_t at = 0, part = 0; at < body.size(); at += kParts[part++])
                answer.parts.push_back(body.substr(at, kParts[part]));
            // The pause keeps the parts apart on the way. Arriving together, they could be handed
            // over in other sizes, and the buffer would no longer be full at the limit.
            answer.delayMilliseconds = 30;
            return answer;
        });
        LogCapture log;
        Download download(server.Url("/exact"));
        ASSERT_TRUE(download.Finish());
        const std::string kept = download.Body();
        // A size equal to the limit counts as within it, so the comparison includes it. Past the
        // limit the kept part may be empty, when the headers were already refused, so only its
        // upper bound and its content are checked.
        if (c.size <= limit)
        {
            EXPECT_EQ("", download.Error());
            EXPECT_EQ(body, kept);
            EXPECT_EQ(0u, log.CountContaining(tooLarge));
        }
        else
        {
            EXPECT_EQ(tooLarge, download.Error());
            EXPECT_EQ(1u, log.CountContaining(tooLarge));
            EXPECT_LE(kept.size(), limit);
            EXPECT_EQ(body.substr(0, kept.size()), kept);
        }
    }
}
