// The touch table and the acceleration queue under load.
//
// Ten fingers moving: one frame is a moved event of the ten fingers through UpdateTouches, the
// close of the touch frame (EndTouchFrame, with the mouse emulation) and the input manager's end
// of frame. The same run times copying the sixteen slots' script records as the floor of any frame,
// reports the frame against it, and counts the memory manager's live allocations before and after
// the frames (zero growth expected: the table and the emulation keep no per-frame storage).
//
// Accelerometer samples: time per QueueAccelerationEvent (samples 1 ms apart on the sensor's
// clock) with no reader, with a reader that takes the frame's samples every frame (16.7 ms), and
// with a reader that takes them without pause (the worst contention the input mutex can see).

#include "External/iOS/UITouch.h"
#include "External/iOS/UIView.h"
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"

#include "Benchmarks/Common/BenchmarkSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    long LiveAllocations()
    {
        MemoryManager& manager = GetMemoryManager();
        long count = 0;
        for (int i = 0; i < manager.GetAllocatorCount(); ++i)
            if (BaseAllocator* allocator = manager.GetAllocatorAtIndex(i))
                count += allocator->GetAllocationCount();
        return count;
    }

    class Phone
    {
    public:
        Phone()
        {
            InstallScreenManagerIPhone();
            CreateScreenManager();
            GetScreenManagerIPhone()->SetNativeResolution(640, 960);
            m_Input = std::make_unique<InputManager>(kMemManager);
            SetManagerInContext(ManagerContext::kInputManager, m_Input.get());
            ResetTouches();
        }
        ~Phone()
        {
            ResetTouches();
            SetManagerInContext(ManagerContext::kInputManager, nullptr);
            DestroyScreenManager();
        }
        InputManager& Input() { return *m_Input; }
        UIView& View() { return m_View; }

    private:
        UIView m_View{ CGRect{ { 0, 0 }, { 320, 480 } } };
        std::unique_ptr<InputManager> m_Input;
    };

    void BM_TenFingersMovingFrame(benchmark::State& state)
    {
        Phone phone;
        std::vector<std::unique_ptr<UITouch>> fingers;
        UITouchSet all;
        double clock = 1.0;
        for (int i = 0; i < 10; ++i)
        {
            fingers.push_back(std::make_unique<UITouch>());
            UITouch& finger = *fingers.back();
            finger.setView(&phone.View());
            finger.placeAt(CGPoint{ 20.0f + 28.0f * i, 100.0f });
            finger.setPhase(UITouchPhaseBegan);
            finger.setTimestamp(clock);
            all.push_back(&finger);
        }
        UIEvent event;
        event.setAllTouches(all);
        UpdateTouches(&all, &event);
        EndTouchFrame();
        phone.Input().InputEndFrame();

        auto frame = [&](long step) {
            clock += 1.0 / 60.0;
            for (int i = 0; i < 10; ++i)
            {
                UITouch& finger = *fingers[i];
                finger.moveTo(CGPoint{ 20.0f + 28.0f * i, 100.0f + static_cast<float>(step % 300) });
                finger.setPhase(UITouchPhaseMoved);
                finger.setTimestamp(clock);
            }
            event.setTimestamp(clock);
            UpdateTouches(&all, &event);
            EndTouchFrame();
            phone.Input().InputEndFrame();
        };
        // Warm-up frames, so storage that grows once is in place before counting.
        for (long step = 0; step < 16; ++step)
            frame(step);

        const long before = LiveAllocations();
        long step = 0;
        for (auto _ : state)
            frame(++step);
        const long after = LiveAllocations();

        // The floor: the sixteen slots' script records copied once.
        Touch slots[16] = {};
        Touch copy[16];
        const double copyNs = BestNanoseconds([&] {
            for (int r = 0; r < 1000; ++r)
            {
                std::memcpy(copy, slots, sizeof(copy));
                benchmark::DoNotOptimize(copy);
                benchmark::ClobberMemory();
            }
        }, 20) / 1000.0;
        const double frameNs = BestNanoseconds([&] {
            for (int r = 0; r < 200; ++r)
                frame(++step);
        }, 10) / 200.0;

        state.counters["TouchCount"] = static_cast<double>(GetTouchCount());
        state.counters["CopyNs"] = copyNs;
        state.counters["FrameToCopyRatio"] = copyNs > 0 ? frameNs / copyNs : 0;
        state.counters["LiveAllocationsAddedPerFrame"] =
            static_cast<double>(after - before) / static_cast<double>(std::max<long>(1, state.iterations()));
    }
    BENCHMARK(BM_TenFingersMovingFrame);

    // Arg 0: no reader; 1: a reader every 16.7 ms; 2: a reader without pause.
    void BM_QueueAccelerationEvent(benchmark::State& state)
    {
        ResetTouches();
        std::atomic<bool> stop{ false };
        std::thread reader;
        const long mode = state.range(0);
        if (mode != 0)
        {
            reader = std::thread([&stop, mode] {
                while (!stop.load(std::memory_order_relaxed))
                {
                    Vector3f current = GetCurrentAcceleration();
                    benchmark::DoNotOptimize(current);
                    AccelerationEvent event;
                    for (std::size_t i = 0; i < GetAccelerationEventCount(); ++i)
                        GetAccelerationEvent(i, event);
                    ClearAccelerationEvents();
                    if (mode == 1)
                        std::this_thread::sleep_for(std::chrono::microseconds(16667));
                }
            });
        }
        double timestamp = 0;
        for (auto _ : state)
        {
            timestamp += 0.001;
            QueueAccelerationEvent(0.1f, -0.9f, 0.2f, timestamp);
        }
        stop = true;
        if (reader.joinable())
            reader.join();
        ResetTouches();
    }
    BENCHMARK(BM_QueueAccelerationEvent)->Arg(0)->Arg(1)->Arg(2);
}

BENCHMARK_MAIN();
