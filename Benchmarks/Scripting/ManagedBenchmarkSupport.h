#pragma once
// What the benchmarks that time C# loops inside the engine's runtime share besides the build
// folder (Benchmarks/Common/BenchmarkSupport.h): a managed call whose exception is logged, the
// start of the runtime with the engine API and one benchmark assembly, for scripts that run on
// the real player loop, and the managed bytes of runs counted by allocation events in a child.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mono/metadata/profiler.h>

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchmarkSupport.h"

#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace ManagedBenchmark
{
    // Loads the engine API and the script assemblies `scriptAssemblies` (file names) into a new
    // manager over the runtime already started; `assembly`, the benchmark's own, lives in
    // <build>/Benchmarks/Managed rather than the data folder: listed among the script assemblies it is
    // loaded by the manager from there (its behaviours are script classes), otherwise opened beside
    // them. Its image, null when any assembly fails to load.
    inline MonoImage* LoadBenchmarkAssemblies(const std::string& assembly, const std::vector<std::string>& scriptAssemblies)
    {
        const std::string build = BenchmarkBuildFolder();
        // Listed names resolve against <build>/Data/Managed.
        const std::string ownListed = "../../Benchmarks/Managed/" + assembly;
        std::vector<std::string> loaded = { "OrvelEngine.dll", "" };
        for (const std::string& name : scriptAssemblies)
            loaded.push_back(name == assembly ? ownListed : name);
        MonoManager* manager = ScriptingTest::CreateMonoManager(loaded);
        if (manager->ReloadAssembly(manager->BuildLoadableAssemblyMask()) != kAssemblyLoadSucceeded)
            return nullptr;
        const SInt32 own = manager->GetAssemblyIndexFromAssemblyName(ownListed);
        if (own >= 0)
            return manager->GetAssemblyImage(own);
        MonoAssembly* scripts = mono_domain_assembly_open(mono_domain_get(), (build + "/Benchmarks/Managed/" + assembly).c_str());
        return scripts != nullptr ? mono_assembly_get_image(scripts) : nullptr;
    }

    // Starts the runtime over the build's data folder, then loads the assemblies as
    // LoadBenchmarkAssemblies does; the benchmark assembly's image, null when any step fails.
    inline MonoImage* StartEngineWithAssembly(const std::string& assembly, const std::vector<std::string>& scriptAssemblies = {})
    {
        const std::string build = BenchmarkBuildFolder();
        if (!ScriptingTest::StartRuntime(build + "/Data", { build + "/Benchmarks/Managed" }))
            return nullptr;
        return LoadBenchmarkAssemblies(assembly, scriptAssemblies);
    }

    // Lists the engine object behind the managed wrapper as a resource under `path` (lower case),
    // making the resource manager first when there is none.
    inline void ListResource(const char* path, MonoObject* object)
    {
        if (GetResourceManager() == nullptr)
        {
            ResourceManager* resources = NewObjectWithLabel<ResourceManager>(kMemManager);
            AllocateAndRegisterInstanceID(resources);
            SetManagerInContext(ManagerContext::kResourceManager, resources);
        }
        if (object != nullptr)
            GetResourceManager()->GetContainer().insert({ path, PPtr<Object>(WrapperInstanceID(object), 0) });
    }

    // The managers a player-loop frame needs, the time manager reading `clock`.
    inline void MakeFrameManagers(double (*clock)())
    {
        TimeManager::SetRealtimeSource(clock);
        SetManagerInContext(ManagerContext::kTimeManager, NewObjectWithLabel<TimeManager>(kMemManager));
        SetManagerInContext(ManagerContext::kDelayedCallManager, NewObjectWithLabel<DelayedCallManager>(kMemManager));
    }

    // The stepped clock of the benchmarks that run player-loop frames (give ReadSteppedClock to
    // MakeFrameManagers), and one frame of 1/60 s on it.
    inline double& SteppedClock()
    {
        static double seconds = 10.0;
        return seconds;
    }

    inline double ReadSteppedClock() { return SteppedClock(); }

    inline void SteppedFrame()
    {
        SteppedClock() += 1.0 / 60.0;
        PlayerLoop();
    }

    inline void SteppedFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            SteppedFrame();
    }

    // The console report, keeping each run's "ns_per_call" counter (in nanoseconds) by benchmark
    // name for the figures a program prints after its runs.
    class NsPerCallReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs)
            {
                auto ns = run.counters.find("ns_per_call");
                if (ns != run.counters.end())
                    nsPerCall[run.benchmark_name()] = ns->second.value * 1e9;
            }
        }

        std::map<std::string, double> nsPerCall;
    };

    // Calls a static method; false (the exception logged) when it raised.
    inline bool Invoke(MonoMethod* method, void** arguments, MonoObject** result)
    {
        MonoObject* thrown = nullptr;
        *result = mono_runtime_invoke(method, nullptr, arguments, &thrown);
        if (thrown != nullptr)
            LogManagedException(thrown);
        return thrown == nullptr;
    }

    // Static methods of one class of a benchmark's scene assembly, called by name; a missing
    // image, class or method makes a failed call.
    struct SceneClass
    {
        MonoImage* const* image;   // the assembly's image, null until the program opened it
        const char* space;
        const char* name;

        MonoMethod* Method(const char* method, int parameters) const
        {
            MonoClass* klass = *image != nullptr ? mono_class_from_name(*image, space, name) : nullptr;
            return klass != nullptr ? mono_class_get_method_from_name(klass, method, parameters) : nullptr;
        }

        bool Call(const char* method, void** arguments = nullptr, int parameters = 0, MonoObject** result = nullptr) const
        {
            MonoMethod* found = Method(method, parameters);
            MonoObject* ignored = nullptr;
            return found != nullptr && Invoke(found, arguments, result != nullptr ? result : &ignored);
        }

        bool CallWithInt(const char* method, int value) const
        {
            void* arguments[1] = { &value };
            return Call(method, arguments, 1);
        }

        // Calls the method and copies out the first `count` doubles of the double array it returns;
        // false when it is missing, raised or returned fewer.
        bool CallForDoubles(const char* method, void** arguments, int parameters, double* out, int count) const
        {
            MonoObject* result = nullptr;
            if (!Call(method, arguments, parameters, &result) || result == nullptr)
                return false;
            MonoArray* values = reinterpret_cast<MonoArray*>(result);
            if (static_cast<int>(mono_array_length(values)) < count)
                return false;
            for (int i = 0; i < count; ++i)
                out[i] = mono_array_get(values, double, i);
            return true;
        }
    };

    // The benchmark's loop over one call of a managed loop of `count` operations (its arguments
    // given), with the "ns_per_call" counter per operation; false (the benchmark skipped) when the
    // loop raised.
    inline bool TimeManagedLoop(benchmark::State& state, MonoMethod* method, void** arguments, int count)
    {
        for (auto _ : state)
        {
            MonoObject* result = nullptr;
            if (!Invoke(method, arguments, &result))
            {
                state.SkipWithError("the loop raised");
                return false;
            }
            benchmark::DoNotOptimize(result);
        }
        state.counters["ns_per_call"] = benchmark::Counter((double)count * state.iterations(),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        return true;
    }

    // Milliseconds of one call of a loop runner that takes the loop's name (a static Run(string)
    // of the benchmark's assembly); -1 when the loop raised.
    inline double TimeNamedLoop(MonoMethod* run, const char* loop)
    {
        void* arguments[1] = { mono_string_new(mono_domain_get(), loop) };
        MonoObject* result = nullptr;
        const auto start = std::chrono::steady_clock::now();
        if (!Invoke(run, arguments, &result))
            return -1;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // The benchmark's iterations over one named loop; its mean milliseconds, or -1 (the benchmark
    // skipped) when the loop raised.
    inline double TimeNamedLoopIterations(benchmark::State& state, MonoMethod* run, const char* loop)
    {
        double total = 0;
        for (auto _ : state)
        {
            const double ms = TimeNamedLoop(run, loop);
            if (ms < 0)
            {
                state.SkipWithError("the loop raised");
                return -1;
            }
            total += ms;
        }
        return total / double(state.iterations());
    }

    // Timing a over timing b of a table of named timings; 0 when either is missing or b is 0.
    inline double Ratio(const std::map<std::string, double>& timings, const char* a, const char* b)
    {
        auto x = timings.find(a), y = timings.find(b);
        return x != timings.end() && y != timings.end() && y->second > 0 ? x->second / y->second : 0.0;
    }

    // The bytes of every managed object allocated while the runtime's allocation events are on.
    inline std::int64_t& AllocatedManagedBytes()
    {
        static std::int64_t bytes = 0;
        return bytes;
    }

    inline void CountAllocation(MonoProfiler*, MonoObject* object) { AllocatedManagedBytes() += mono_object_get_size(object); }

    // Managed bytes each run allocates, counted by the runtime's allocation events in a child
    // process: the events must be on before the runtime starts, and listening to every allocation
    // would slow the runtime the timings use. In the child `start` brings the runtime up, then each
    // run is called once to warm up and once counted. A run that fails, or a child that cannot
    // start, leaves its name out of the result.
    inline std::map<std::string, double> CountManagedBytesInChild(const std::function<bool()>& start,
        const std::vector<std::pair<std::string, std::function<bool()>>>& runs)
    {
        std::map<std::string, double> counted;
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return counted;
        const pid_t child = fork();
        if (child == 0)
        {
            close(pipeEnds[0]);
            MonoProfilerHandle handle = mono_profiler_create(nullptr);
            mono_profiler_enable_allocations();
            mono_profiler_set_gc_allocation_callback(handle, &CountAllocation);
            if (start())
            {
                for (const auto& run : runs)
                {
                    if (!run.second())
                        continue;
                    AllocatedManagedBytes() = 0;
                    if (!run.second())
                        continue;
                    char line[256];
                    const int n = std::snprintf(line, sizeof(line), "%s %lld\n", run.first.c_str(), (long long)AllocatedManagedBytes());
                    if (n <= 0 || write(pipeEnds[1], line, (size_t)n) != n)
                        break;
                }
            }
            _exit(0);
        }
        close(pipeEnds[1]);
        if (child < 0)
        {
            close(pipeEnds[0]);
            return counted;
        }
        // A forked copy of a process with threads can wait forever on a lock a thread held at the
        // fork: the child gets a bounded time, then is killed and its counts are missing.
        std::string text;
        char buffer[512];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            pollfd readable = { pipeEnds[0], POLLIN, 0 };
            if (left <= 0 || poll(&readable, 1, (int)left) <= 0)
            {
                std::fprintf(stderr, "the child counting managed bytes did not finish in time; its counts are missing\n");
                kill(child, SIGKILL);
                break;
            }
            const ssize_t n = read(pipeEnds[0], buffer, sizeof(buffer));
            if (n <= 0)
                break;
            text.append(buffer, (size_t)n);
        }
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        for (std::size_t begin = 0; begin < text.size();)
        {
            std::size_t end = text.find('\n', begin);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(begin, end - begin);
            const std::size_t space = line.rfind(' ');
            if (space != std::string::npos)
                counted[line.substr(0, space)] = std::stod(line.substr(space + 1));
            begin = end + 1;
        }
        return counted;
    }
}
