// Player preferences against a plain hash map (the cost of the lock, the key escaping and the
// typed store), and a store write of 1000 entries against writing the same bytes with one write
// and one rename (the cost of serialising and flushing).
#include "External/iOS/NSUserDefaults.h"
#include "PlatformDependent/iOS/PlayerPrefs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace
{
std::string ScratchFolder()
{
    // The static initialiser runs once, so every caller shares one folder. mkdtemp overwrites the
    // trailing X characters in place, which is why the pattern is a writable array and not a
    // pointer to a literal. If it fails it returns null and the folder becomes plain /tmp, a case
    // main has to recognise before it deletes anything.
    static const std::string folder = [] {
        char pattern[] = "/tmp/orvel-bench-prefs-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

void UseScratchStore()
{
    // The library may call a benchmark function several times while it settles on an iteration
    // count, and two benchmarks use this store. The flag makes the path change happen only on the
    // first call of the process.
    static bool placed = false;
    if (!placed)
    {
        placed = true;
        NSUserDefaults::setStandardStorePath(ScratchFolder() + "/prefs.json");
    }
}

void BM_PlayerPrefsGetString(benchmark::State& state)
{
    UseScratchStore();
    // Stored before the loop, so the timed lookups ask for a key that exists and not for the
    // "none" default.
    PlayerPrefs::SetString("PlayerName", "Basket Champion");
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerPrefs::GetString("PlayerName", "none"));
}
BENCHMARK(BM_PlayerPrefsGetString);

void BM_HashMapGetString(benchmark::State& state)
{
    std::unordered_map<std::string, std::string> map;
    map["PlayerName"] = "Basket Champion";
    for (auto _ : state)
    {
        auto found = map.find("PlayerName");
        // The value is copied into a new string, so the baseline pays for the copy as well as for
        // the lookup.
        std::string value = found == map.end() ? std::string("none") : found->second;
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_HashMapGetString);

void BM_PlayerPrefsSetString(benchmark::State& state)
{
    UseScratchStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerPrefs::SetString("PlayerName", "Basket Champion"));
}
BENCHMARK(BM_PlayerPrefsSetString);

void BM_HashMapSetString(benchmark::State& state)
{
    std::unordered_map<std::string, std::string> map;
    for (auto _ : state)
    {
        // Only the first iteration inserts the key; later ones overwrite the value of an existing
        // entry.
        map["PlayerName"] = "Basket Champion";
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_HashMapSetString);

const int kSyncEntries = 1000;

void BM_Sync1000Entries(benchmark::State& state)
{
    // A separate store on its own file, so the 1000 entries do not mix with the standard store
    // that the PlayerPrefs benchmarks use.
    NSUserDefaults store(ScratchFolder() + "/sync.json");
    for (int i = 0; i < kSyncEntries; ++i)
        store.setString("key" + std::to_string(i), "value number " + std::to_string(i));
    int round = 0;
    for (auto _ : state)
    {
        store.setInteger("round", ++round); // something to write each time
        if (!store.synchronize())
            state.SkipWithError("synchronize failed");
    }
}
BENCHMARK(BM_Sync1000Entries)->Unit(benchmark::kMicrosecond);

void BM_WriteAndRenameSameBytes(benchmark::State& state)
{
    // A real store writes the file first, so the plain write below handles the same serialised
    // form and amount of data. The inner scope ends the store before the file is read back.
    const std::string file = ScratchFolder() + "/sync.json";
    {
        NSUserDefaults store(file);
        for (int i = 0; i < kSyncEntries; ++i)
            store.setString("key" + std::to_string(i), "value number " + std::to_string(i));
        store.setInteger("round", 1);
        store.synchronize();
    }
    std::ifstream stream(file, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const std::string temporary = file + ".plain";
    for (auto _ : state)
    {
        // The rename at the end of each pass moves this file away, so O_CREAT makes it afresh
        // every time. The target is a ".copy" name, which leaves sync.json itself untouched.
        const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(write(descriptor, bytes.data(), bytes.size()));
        close(descriptor);
        rename(temporary.c_str(), (file + ".copy").c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WriteAndRenameSameBytes)->Unit(benchmark::kMicrosecond);
} // namespace

// Written out instead of using BENCHMARK_MAIN because the scratch folder has to be removed after
// the last benchmark has finished.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The scratch store goes with the run.
    const std::string folder = ScratchFolder();
    // rfind with position 0 tests for a prefix. If mkdtemp failed, the folder is "/tmp", which
    // does not match, so the shared temporary directory is never deleted.
    if (folder.rfind("/tmp/orvel-bench-prefs-", 0) == 0)
        std::filesystem::remove_all(folder);
    return 0;
}
