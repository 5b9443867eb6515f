#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: it listens on a port the system
// picks (read back with port()), answers each request with what the test's handler scripts, and
// records every request it read, bytes included. With a certificate it speaks HTTPS.
//
// Answers are scripted as bytes, so a test can send what no real server would: a status line of
// junk, headers without a colon, more body than the length announced, a connection dropped half
// way, a slow body in timed parts, a chunked body. Connections are served one at a time, each
// closed after its answer. Stopping (the destructor) ends a slow answer at once.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpRequestRecord
{
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
    std::string body;
    std::string raw;  // every byte read for this request

    // The first header of that name (without case), null when absent.
    const std::string* Header(const std::string& name) const;
};

struct HttpAnswer
{
    std::string head;                // status line and header lines, each ending in "\r\n"
    std::vector<std::string> parts;  // body parts, written in order
    int delayMilliseconds = 0;       // pause before every part after the first
    bool chunked = false;            // parts written as chunks, then the last chunk
    bool drop = false;               // close right after the parts (no last chunk)
};

// An answer with the standard reason phrase, the given headers, "Content-Length" when withLength
// and "Connection: close".
HttpAnswer MakeHttpAnswer(int status, const std::string& body,
    const std::vector<std::pair<std::string, std::string>>& headers = {}, bool withLength = true);

// A self-signed authority certificate for 127.0.0.1 (P-256 key), made with libcrypto.
struct TestCertificate
{
    std::string certificatePem;
    std::string privateKeyPem;
    static TestCertificate Make(const char* commonName = "127.0.0.1");
    // Writes the certificate to a file and returns its path (under the temporary folder).
    std::string WriteCertificateFile(const std::string& name) const;
};

class HttpTestServer
{
public:
    using Handler = std::function<HttpAnswer(const HttpRequestRecord&)>;

    explicit HttpTestServer(Handler handler, const TestCertificate* tls = nullptr);
    ~HttpTestServer();

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return m_Port; }
    // "http://127.0.0.1:<port>" (or https) followed by the path.
    std::string Url(const std::string& path) const;
    std::vector<HttpRequestRecord> Requests() const;
    size_t RequestCount() const;

private:
    struct Connection;
    void Serve();
    void ServeOne(int socket);
    bool Pause(int milliseconds);

    Handler m_Handler;
    void* m_TlsContext = nullptr;
    int m_Listener = -1;
    int m_StopPipe[2] = { -1, -1 };
    int m_Port = 0;
    std::atomic<bool> m_Stopping{ false };
    mutable std::mutex m_Mutex;
    std::condition_variable m_StopSignal;
    std::vector<HttpRequestRecord> m_Requests;
    std::thread m_Thread;
};
