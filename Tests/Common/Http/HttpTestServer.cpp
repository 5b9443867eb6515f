/*
 * Answers HTTP or HTTPS requests on a loopback port from a thread of its own, with bytes scripted
 * by the caller's handler. The constructor prepares the TLS context, the listening socket and a
 * stop pipe before it starts the thread, which accepts one connection at a time, parses the
 * request, calls the handler, records the request and writes the answer. A mutex guards the
 * recorded requests, and the same mutex with a condition variable lets the destructor cut a timed
 * pause short. The certificate half builds a self-signed certificate and its key as PEM text,
 * which the server's constructor reads back.
 */
#include "Tests/Common/Http/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "External/iOS/NSURLConnection.h"

namespace
{
    // Compares without regard to case. The casts matter because std::tolower is undefined for
    // negative values, which a plain char above 127 can have.
    bool SameName(const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
                return false;
        return true;
    }

    // Copies the text out, since the memory belongs to the BIO and goes with it when the callers
    // free it.
    std::string BioText(BIO* bio)
    {
        char* bytes = nullptr;
        const long length = BIO_get_mem_data(bio, &bytes);
        return std::string(bytes, (size_t)length);
    }
}

// The pointer returned points into this record's headers, so it lasts only as long as the record
// and its list stay unchanged.
const std::string* HttpRequestRecord::Header(const std::string& name) const
{
    for (const auto& entry : headers)
        if (SameName(entry.first, name))
            return &entry.second;
    return nullptr;
}

// The head is left without its closing blank line, which ServeOne adds after any chunked header.
// An empty body adds no part but is still announced as "Content-Length: 0" when withLength is set;
// "hello" gives "Content-Length: 5" and one part.
HttpAnswer MakeHttpAnswer(int status, const std::string& body,
    const std::vector<std::pair<std::string, std::string>>& headers, bool withLength)
{
    HttpAnswer answer;
    answer.head = "HTTP/1.1 " + std::to_string(status) + " " + NSHTTPURLResponse::localizedStringForStatusCode(status) + "\r\n";
    for (const auto& [name, value] : headers)
        answer.head += name + ": " + value + "\r\n";
    if (withLength)
        answer.head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    answer.head += "Connection: close\r\n";
    if (!body.empty())
        answer.parts.push_back(body);
    return answer;
}

// --- Certificates ----------------------------------------------------------------------------

TestCertificate TestCertificate::Make(const char* commonName)
{
    TestCertificate result;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that allows the extensions
    // added below.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from an hour ago, so a clock slightly behind still accepts it, until seven days from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(certificate, name);

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject here. The "hash" key identifier is computed from
    // the subject's public key, so the key has to be set before this.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // The "IP:" prefix means commonName must be the text of an IP address, not a host name.
    const std::string alternative = std::string("IP:") + commonName;
    const char* extensions[][2] = {
        { "basicConstraints", "critical,CA:TRUE" },
        { "keyUsage", "critical,digitalSignature,keyCertSign" },
        { "subjectAltName", alternative.c_str() },
        { "subjectKeyIdentifier", "hash" },
    };
    for (const auto& extension : extensions)
    {
        if (X509_EXTENSION* made = X509V3_EXT_conf(nullptr, &context, extension[0], extension[1]))
        {
            X509_add_ext(certificate, made, -1);
            X509_EXTENSION_free(made);
        }
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    X509_sign(certificate, key, EVP_sha256());

    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    result.certificatePem = BioText(bio);
    BIO_free(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    result.privateKeyPem = BioText(bio);
    BIO_free(bio);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return result;
}

std::string TestCertificate::WriteCertificateFile(const std::string& name) const
{
    const char* folder = std::getenv("TMPDIR");
    // The process ID keeps test programs running side by side apart; within one process the same
    // name overwrites the earlier file.
    const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/" + name + "-" + std::to_string(getpid()) + ".pem";
    // The temporary stream closes at the end of this statement, so the file is written out before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << certificatePem;
    return path;
}

// --- Server ----------------------------------------------------------------------------------

struct HttpTestServer::Connection
{
    int socket;
    SSL* tls;

    // Zero or less means the end of the stream, an error or the receive timeout; ServeOne stops
    // reading on each of them.
    long Read(char* buffer, size_t size)
    {
        if (tls != nullptr)
            return SSL_read(tls, buffer, (int)size);
        return ::recv(socket, buffer, size, 0);
    }
    // Loops because one send may take only part of the bytes. On a plain socket MSG_NOSIGNAL turns
    // a vanished client into a false return instead of a SIGPIPE that would end the process.
    bool Write(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            const long n = tls != nullptr
                ? SSL_write(tls, bytes.data() + sent, (int)(bytes.size() - sent))
                : ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += (size_t)n;
        }
        return true;
    }
};

HttpTestServer::HttpTestServer(Handler handler, const TestCertificate* tls)
    : m_Handler(std::move(handler))
{
    if (tls != nullptr)
    {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        BIO* bio = BIO_new_mem_buf(tls->certificatePem.data(), (int)tls->certificatePem.size());
        X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        bio = BIO_new_mem_buf(tls->privateKeyPem.data(), (int)tls->privateKeyPem.size());
        EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        SSL_CTX_use_certificate(context, certificate);
        SSL_CTX_use_PrivateKey(context, key);
        // The context holds its own references to the certificate and key, so these can be
        // released.
        X509_free(certificate);
        EVP_PKEY_free(key);
        m_TlsContext = context;
    }

    m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_Listener, 64);
    socklen_t length = sizeof(address);
    getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    if (pipe(m_StopPipe) != 0)
        m_StopPipe[0] = m_StopPipe[1] = -1;
    // Started last, because Serve uses the listener and the pipe at once.
    m_Thread = std::thread([this] { Serve(); });
}

// The flag is set under the mutex so that Pause cannot miss the signal between testing it and
// going to sleep. The signal wakes Pause and the pipe's byte wakes poll; the thread is joined
// before the descriptors and the TLS context it uses are released.
HttpTestServer::~HttpTestServer()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_StopSignal.notify_all();
    const char byte = 1;
    if (write(m_StopPipe[1], &byte, 1) < 0) {}
    m_Thread.join();
    close(m_Listener);
    close(m_StopPipe[0]);
    close(m_StopPipe[1]);
    if (m_TlsContext != nullptr)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_TlsContext));
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return std::string(m_TlsContext ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<HttpRequestRecord> HttpTestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

size_t HttpTestServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests.size();
}

// True when the whole time has passed, false as soon as the server is stopping.
bool HttpTestServer::Pause(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return !m_StopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_Stopping.load(); });
}

void HttpTestServer::Serve()
{
    while (!m_Stopping)
    {
        pollfd watched[2] = { { m_Listener, POLLIN, 0 }, { m_StopPipe[0], POLLIN, 0 } };
        // Waits without a time limit. The stop byte is written after the flag is set, so going
        // back to the loop's condition ends the thread.
        if (poll(watched, 2, -1) <= 0 || (watched[1].revents & POLLIN))
            continue;
        const int socket = accept(m_Listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        ServeOne(socket);
        close(socket);
    }
}

void HttpTestServer::ServeOne(int socket)
{
    Connection connection{ socket, nullptr };
    // Five seconds for each receive, set before the TLS handshake so that a silent client cannot
    // hold up the thread there either.
    timeval timeout{ 5, 0 };
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (m_TlsContext != nullptr)
    {
        connection.tls = SSL_new(static_cast<SSL_CTX*>(m_TlsContext));
        SSL_set_fd(connection.tls, socket);
        if (SSL_accept(connection.tls) <= 0)
        {
            // The client refused the certificate (or spoke no TLS).
            SSL_free(connection.tls);
            return;
        }
    }

    HttpRequestRecord request;
    std::string& raw = request.raw;
    size_t headEnd = std::string::npos;
    char buffer[65536];
    while ((headEnd = raw.find("\r\n\r\n")) == std::string::npos)
    {
        const long n = connection.Read(buffer, sizeof(buffer));
        if (n <= 0)
            break;
        raw.append(buffer, (size_t)n);
    }
    if (headEnd != std::string::npos)
    {
        // Example: "GET /a HTTP/1.1\r\nHost: x" has lineEnd 15 and spaces at 3 and 6, so the
        // target is the 2 characters from 4, "/a". The next line is "Host: x", with its colon at 4
        // and its value from 6. The last header line has no "\r\n" left, so next is npos and the
        // loop ends.
        const std::string head = raw.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos && lineEnd < head.size())
        {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
            {
                size_t valueStart = colon + 1;
                while (valueStart < line.size() && line[valueStart] == ' ')
                    ++valueStart;
                request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
            }
            lineEnd = next;
        }
        size_t bodyLength = 0;
        if (const std::string* length = request.Header("Content-Length"))
            bodyLength = (size_t)std::strtoull(length->c_str(), nullptr, 10);
        // The 4 is the blank line's "\r\n\r\n". Part of the body may already have arrived with the
        // head, so the total is what counts: a head of 24 bytes and a body of 5 need 33.
        while (raw.size() < headEnd + 4 + bodyLength)
        {
            const long n = connection.Read(buffer, sizeof(buffer));
            if (n <= 0)
                break;
            raw.append(buffer, (size_t)n);
        }
        request.body = raw.substr(headEnd + 4, bodyLength);
    }

    // Runs on the server's thread without the mutex held, so a handler may call Requests(), which
    // does not yet include this request. A request whose head never completed still gets here,
    // with only raw filled in.
    HttpAnswer answer = m_Handler(request);
    {
        // Recorded before the first byte of the answer goes out, so a client that has its answer
        // finds the request in the list.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(request);
    }
    if (answer.chunked)
        answer.head += "Transfer-Encoding: chunked\r\n";
    bool open = connection.Write(answer.head + "\r\n");
    for (size_t i = 0; open && i < answer.parts.size(); ++i)
    {
        if (i > 0 && answer.delayMilliseconds > 0 && !Pause(answer.delayMilliseconds))
            open = false;
        if (!open)
            break;
        if (answer.chunked)
        {
            // A chunk is its size in hexadecimal, the data and a line end: 26 bytes are announced
            // as "1a". An empty part would read as the last chunk and end the body early.
            char size[32];
            std::snprintf(size, sizeof(size), "%zx\r\n", answer.parts[i].size());
            open = connection.Write(size + answer.parts[i] + "\r\n");
        }
        else
            open = connection.Write(answer.parts[i]);
    }
    if (open && answer.chunked && !answer.drop)
        connection.Write("0\r\n\r\n");
    if (connection.tls != nullptr)
    {
        // A dropped connection skips the TLS closing alert, so the client can tell it from a
        // proper end.
        if (!answer.drop)
            SSL_shutdown(connection.tls);
        SSL_free(connection.tls);
    }
    if (!answer.drop)
    {
        // Let the client read everything before the close.
        shutdown(socket, SHUT_WR);
        // Reads until the client closes or the receive times out; closing with unread bytes could
        // reset the connection and lose the answer's tail.
        while (connection.tls == nullptr && ::recv(socket, buffer, sizeof(buffer), 0) > 0) {}
    }
}
