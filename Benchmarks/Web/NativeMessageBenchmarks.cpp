// Four threads send 10 000 native messages each, one every 10 microseconds, while the main thread
// delivers every frame (half a millisecond apart). The
// figure is the longest time one send waited: with the engine's queue (swapped out, delivered
// without the lock) and with a queue that holds its lock through delivery, both delivering with
// the same per-message work (a stand-in for a script call, about a microsecond). Counters: both
// longest waits in microseconds and their ratio, both 99th percentiles, and the time all sends
// waited together per run. On a loaded machine the longest wait is often a thread's preemption;
// a sender that waited behind a delivery catches up on its schedule afterwards, so a delivery
// shows as one long wait per sender and in the total, not in the percentile. A brief run (as CTest
// runs it) sends 2 000 messages a thread, once.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchmarkSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "PlatformDependent/iOS/NativeMessageQueue.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
    const int kSenders = 4;
    const int kMessagesPerSender = FullOrBrief(10000, 2000);
    const auto kSendInterval = std::chrono::microseconds(10);

    std::atomic<int> gDelivered{ 0 };

    void Work(const QueuedMessage& message)
    {
        // About a microsecond of work per message, as a short script method would take.
        volatile unsigned hash = (unsigned)message.value.text.length();
        const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(1000);
        while (std::chrono::steady_clock::now() < until)
            hash = hash * 31 + 7;
        gDelivered.fetch_add(1, std::memory_order_relaxed);
    }

    // The alternative design: one lock around appending and around the whole delivery.
    struct LockedQueue
    {
        Mutex mutex;
        std::vector<QueuedMessage> messages;

        void Send(const char* object, const char* method, const char* text)
        {
            QueuedMessage message;
            message.objectName = MessageString(object);
            message.methodName = MessageString(method);
            message.value.text = MessageString(text);
            Mutex::AutoLock lock(mutex);
            messages.push_back(std::move(message));
        }
        void Deliver()
        {
            Mutex::AutoLock lock(mutex);
            for (size_t i = 0; i < messages.size(); ++i)
                Work(messages[i]);
            messages.clear();
        }
    };

    struct SendWaits
    {
        double longest = 0;  // seconds
        double p99 = 0;      // the 99th percentile of all sends
        double total = 0;    // seconds all sends waited together
    };

    // The waits of single sends while the main thread runs frames of delivery.
    template<class Send, class Deliver>
    SendWaits MeasureSendWaits(Send send, Deliver deliver)
    {
        gDelivered = 0;
        std::atomic<bool> go{ false };
        std::vector<std::vector<double>> waits(kSenders);
        std::vector<std::thread> senders;
        for (int t = 0; t < kSenders; ++t)
            senders.emplace_back([&, t] {
                while (!go.load())
                    std::this_thread::yield();
                // One message every kSendInterval, so that the sends span many frames.
                auto next = std::chrono::steady_clock::now();
                for (int i = 0; i < kMessagesPerSender; ++i)
                {
                    next += kSendInterval;
                    while (std::chrono::steady_clock::now() < next) {}
                    const auto start = std::chrono::steady_clock::now();
                    send("Manager", "OnNative", "a reply from a plug-in");
                    waits[t].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                }
            });
        go = true;
        while (gDelivered.load() < kSenders * kMessagesPerSender)
        {
            deliver();
            // The rest of the frame.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        for (std::thread& sender : senders)
            sender.join();
        std::vector<double> all;
        for (const std::vector<double>& one : waits)
            all.insert(all.end(), one.begin(), one.end());
        std::sort(all.begin(), all.end());
        double total = 0;
        for (double wait : all)
            total += wait;
        return { all.back(), all[all.size() * 99 / 100], total };
    }

    void LongestSenderWait(benchmark::State& state)
    {
        SetNativeMessageDeliveryForTesting(&Work);
        LockedQueue locked;
        SendWaits swapped, holding;
        for (auto _ : state)
        {
            const SendWaits ours = MeasureSendWaits(&SendNativeMessage, [] { SendQueuedMessages(); });
            const SendWaits theirs = MeasureSendWaits(
                [&](const char* o, const char* m, const char* t) { locked.Send(o, m, t); }, [&] { locked.Deliver(); });
            swapped.longest = std::max(swapped.longest, ours.longest);
            swapped.p99 = std::max(swapped.p99, ours.p99);
            holding.longest = std::max(holding.longest, theirs.longest);
            holding.p99 = std::max(holding.p99, theirs.p99);
            swapped.total += ours.total;
            holding.total += theirs.total;
            state.SetIterationTime(ours.longest);
        }
        SetNativeMessageDeliveryForTesting(nullptr);
        state.counters["longest_wait_swapped_us"] = swapped.longest * 1e6;
        state.counters["longest_wait_holding_lock_us"] = holding.longest * 1e6;
        state.counters["holding_over_swapped"] = swapped.longest > 0 ? holding.longest / swapped.longest : 0;
        state.counters["p99_wait_swapped_us"] = swapped.p99 * 1e6;
        state.counters["p99_wait_holding_lock_us"] = holding.p99 * 1e6;
        state.counters["total_wait_swapped_ms"] = swapped.total * 1e3 / (double)state.iterations();
        state.counters["total_wait_holding_lock_ms"] = holding.total * 1e3 / (double)state.iterations();
    }
}

BENCHMARK(LongestSenderWait)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(FullOrBrief(3, 1));

BENCHMARK_MAIN();
