#pragma once

// Player start-up and shutdown, in the order the application shell drives them:
//   PlayerRuntimeInitialize -> PlayerInitEngineNoGraphics -> PlayerInitEngineGraphics ->
//   PlayerLoadFirstLevel -> frames -> PlayerCleanup -> PlayerRuntimeCleanup.
// Also the level record: how a level name or index becomes the files of the level and its
// shared assets, which level is loaded, and which objects survive a level change.
// Everything here runs on the main thread.

#include <string>
#include <vector>

#include <cstdint>

class Object;

// --- The start-up table ---------------------------------------------------------------------
typedef void PlayerInitFunction();
typedef void PlayerCleanupFunction();

enum { kMaxInitCleanupPairs = 40 };

// Appends an (initialiser, clean-up) pair; either may be null. Source files register while the
// program's static data is initialised. Refused with an error (false) once the table is full.
bool RegisterInitCleanupPair(PlayerInitFunction* initialize, PlayerCleanupFunction* cleanup);
// Every present initialiser in registration order, including pairs registered meanwhile.
void RunRegisteredInitializers();
// Every present clean-up in reverse registration order.
void RunRegisteredCleanups();
// Number of pairs in the table.
int GetRegisteredInitCleanupPairCount();

// --- Process start-up and shutdown ---------------------------------------------------------
// Once per process: main thread, its allocators, the registered initialisers.
void PlayerRuntimeInitialize();
// Only after PlayerRuntimeInitialize: the registered clean-ups, the data folder, the memory
// manager. A second call does nothing.
void PlayerRuntimeCleanup();
bool IsPlayerRuntimeInitialized();

// The main thread's heap reserve that the start-up makes after freed memory has been set to stay
// with the process (LowLevelAllocator::ReserveThreadHeap, 64 MB); a measurement of the frame loop
// without the player's start-up makes the same reserve. False when refused.
bool ReserveMainThreadHeap();

// Engine start-up without graphics: false (after a console line) when "mainData" is missing or
// the preloaded managers cannot be read.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
// Tells the persistent manager where the built-in resource files are.
void RegisterBuiltinResourceFiles(const std::string& applicationFolder);
void InitializeEngine();
// Once; later calls return at once.
void InitializeEngineGraphics();
// Engine start-up with graphics: false (after a console line) when the global managers cannot
// be loaded, or when one of them reported while loading that the engine cannot start
// (ReportStartupFailure).
bool PlayerInitEngineGraphics();
// Called by a global manager whose loading found what the engine cannot run without (the
// scripting host: a script assembly the bundle lists that cannot be loaded); the graphics
// start-up then fails with the line. The first report of a start-up is kept.
void ReportStartupFailure(const std::string& line);
// Loads level 0 ("mainData") and waits for it.
void PlayerLoadFirstLevel();

// What the engine's start-up cost, in seconds of the monotonic clock, for diagnostics and
// benchmarks: reading the global managers (the preloaded ones before graphics and the rest after
// them), loading the built-in resources, waiting for the loading thread's set-up, and the first
// level. Written by the start-up calls above (main thread).
struct PlayerStartTiming
{
    double globalManagersSeconds = 0.0;
    double builtinResourcesSeconds = 0.0;
    double loadingThreadWaitSeconds = 0.0;
    double firstLevelSeconds = 0.0;
};
const PlayerStartTiming& GetPlayerStartTiming();

// The engine version text that graphics start-up prints in its banner.
extern const char* const kOrvelVersionText;

// --- Pause, background and quit ------------------------------------------------------------
enum { kPlayerRunning = 0, kPlayerPaused = 2 };
int GetPlayerPause();
void SetPlayerPause(int state);
bool GetRunInBackground();
void SetRunInBackground(bool on);

// False when not forced and a script cancelled the quit.
bool NotifyPlayerQuit(bool force);
// False when the quit was cancelled; the player keeps running.
bool PlayerCleanup(bool cleanupEngine, bool force);
void CleanupEngine();
void DestroyAllObjects();

// --- Levels ----------------------------------------------------------------------------------
bool IsStreamedLevelAvailable(const std::string& name);
// The files of a level given by name (index -1) or index; false (logged) when it is neither
// streamed nor in the build settings.
bool GetLevelPaths(const std::string& name, int index, std::string& levelPath, std::string& sharedAssetsPath,
    int& levelIndex);
void DontDestroyOnLoad(Object* object);
int GetLoadedLevelIndex();
std::string GetLoadedLevelName();
int GetLevelCount();
// The preload manager has queued or running work.
bool IsLoadingLevel();

// The level record, shared with the level integration of SaveAndLoadHelper.
struct PlayerLevelRecord
{
    int loadedLevelIndex = -1;
    std::vector<std::int32_t> keepAlive;
    bool loadedByName = false;
    std::string loadedLevelName;
    std::string pendingLevelName;
};
PlayerLevelRecord& GetPlayerLevelRecord();
// Resets the record to the given loaded level index.
void ResetPlayerLevelRecord(int loadedLevelIndex);
