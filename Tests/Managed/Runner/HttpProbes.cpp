// Probes for the managed web-request tests: a loopback HTTP server whose answers the tests script
// by request target and whose requests they read back byte for byte, and turns of the main run
// loop (where the transfers deliver their data, as between the player's frames).
//
// The answers are read on the server's thread, so they sit behind a mutex; the server itself is
// made, replaced and stopped on the main thread.

#include "Tests/Managed/Runner/HttpProbes.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "External/iOS/NSRunLoop.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Common/Http/HttpTestServer.h"

namespace
{
    std::mutex gAnswersMutex;
    std::map<std::string, HttpAnswer> gAnswers;
    // Answers by path alone (the target up to its query), for requests without an exact answer.
    std::map<std::string, HttpAnswer> gPathAnswers;
    std::unique_ptr<HttpTestServer> gServer;

    std::string BytesOf(MonoArray* array)
    {
        if (array == nullptr)
            return std::string();
        return std::string(mono_array_addr(array, char, 0), mono_array_length(array));
    }

    MonoArray* ByteArrayOf(const std::string& bytes)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
        if (!bytes.empty())
            std::memcpy(mono_array_addr(array, char, 0), bytes.data(), bytes.size());
        return array;
    }

    // Starts a new server (stopping the one before) with no answers scripted; returns its port.
    int Probe_StartHttpServer()
    {
        gServer.reset();
        {
            std::lock_guard<std::mutex> lock(gAnswersMutex);
            gAnswers.clear();
            gPathAnswers.clear();
        }
        gServer = std::make_unique<HttpTestServer>([](const HttpRequestRecord& request) {
            std::lock_guard<std::mutex> lock(gAnswersMutex);
            auto found = gAnswers.find(request.target);
            if (found != gAnswers.end())
                return found->second;
            auto byPath = gPathAnswers.find(request.target.substr(0, request.target.find('?')));
            return byPath != gPathAnswers.end() ? byPath->second : MakeHttpAnswer(404, "no answer scripted");
        });
        return gServer->port();
    }

    void Probe_StopHttpServer()
    {
        gServer.reset();
    }

    // The answer to a request for `target`: the status with its standard reason phrase, the
    // headers (name, value, ...) in order, then the body. With a delay the body goes out in two
    // halves that far apart; chunked sends it as chunks without a length.
    void Probe_SetHttpAnswer(MonoString* target, int status, MonoArray* headers, MonoArray* body,
        int delayMilliseconds, MonoBoolean chunked)
    {
        std::vector<std::pair<std::string, std::string>> headerList;
        for (uintptr_t i = 0; headers != nullptr && i + 1 < mono_array_length(headers); i += 2)
            headerList.emplace_back(ManagedStringToStdString(mono_array_get(headers, MonoString*, i)),
                ManagedStringToStdString(mono_array_get(headers, MonoString*, i + 1)));
        const std::string bodyBytes = BytesOf(body);
        HttpAnswer answer = MakeHttpAnswer(status, bodyBytes, headerList, !chunked);
        answer.chunked = chunked != 0;
        if (delayMilliseconds > 0 && bodyBytes.size() > 1)
        {
            const std::size_t half = bodyBytes.size() / 2;
            answer.parts = { bodyBytes.substr(0, half), bodyBytes.substr(half) };
            answer.delayMilliseconds = delayMilliseconds;
        }
        std::lock_guard<std::mutex> lock(gAnswersMutex);
        gAnswers[ManagedStringToStdString(target)] = answer;
    }

    // The answer (status and body) to every request whose path is `path`, whatever its query.
    void Probe_SetHttpPathAnswer(MonoString* path, int status, MonoString* body)
    {
        HttpAnswer answer = MakeHttpAnswer(status, ManagedStringToStdString(body));
        std::lock_guard<std::mutex> lock(gAnswersMutex);
        gPathAnswers[ManagedStringToStdString(path)] = answer;
    }

    int Probe_HttpRequestCount()
    {
        return gServer ? static_cast<int>(gServer->RequestCount()) : 0;
    }

    // Every byte the server read for request `index` (in arrival order), null when there is none.
    MonoArray* Probe_HttpRequestBytes(int index)
    {
        if (!gServer || index < 0)
            return nullptr;
        const std::vector<HttpRequestRecord> requests = gServer->Requests();
        if (static_cast<std::size_t>(index) >= requests.size())
            return nullptr;
        return ByteArrayOf(requests[index].raw);
    }

    MonoArray* Probe_HttpRequestBody(int index)
    {
        if (!gServer || index < 0)
            return nullptr;
        const std::vector<HttpRequestRecord> requests = gServer->Requests();
        if (static_cast<std::size_t>(index) >= requests.size())
            return nullptr;
        return ByteArrayOf(requests[index].body);
    }

    // One turn of the main run loop in the default mode, at most `seconds` long.
    void Probe_TurnRunLoop(double seconds)
    {
        NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, seconds, true);
    }
}

void RegisterHttpProbes()
{
    mono_add_internal_call("OrvelEngineTests.HttpProbe::StartHttpServer", reinterpret_cast<const void*>(&Probe_StartHttpServer));
    mono_add_internal_call("OrvelEngineTests.HttpProbe::StopHttpServer", reinterpret_cast<const void*>(&Probe_StopHttpServer));
    mono_add_internal_call("OrvelEngineTests.HttpProbe::SetHttpAnswer", reinterpret_cast<const void*>(&Probe_SetHttpAnswer));
    mono_add_internal_call("OrvelEngineTests.HttpProbe::SetHttpPathAnswer", reinterpret_cast<const void*>(&Probe_SetHttpPathAnswer));
    mono_add_internal_call("OrvelEngineTests.HttpProbe::HttpRequestCount", reinterpret_cast<const void*>(&Probe_HttpRequestCount));
    mono_add_internal_call("OrvelEngineTests.HttpProbe::HttpRequestBytes", reinterpret_cast<const void*>(&Probe_HttpRequestBytes));
    mono_add_internal_call("OrvelEngineTests.HttpProbe::HttpRequestBody", reinterpret_cast<const void*>(&Probe_HttpRequestBody));
    mono_add_internal_call("OrvelEngineTests.HttpProbe::TurnRunLoop", reinterpret_cast<const void*>(&Probe_TurnRunLoop));
}

void StopHttpProbes()
{
    gServer.reset();
}
