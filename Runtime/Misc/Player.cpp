#include "Runtime/Misc/Player.h"

#include "Runtime/BaseClasses/BaseObject.h"

const char* const kOrvelVersionText = "4.2.2f1 (0c3e5a7d9b21)";

namespace
{
    PlayerLevelRecord gLevelRecord;
    int gPause = kPlayerRunning;
}

bool RegisterInitCleanupPair(PlayerInitFunction*, PlayerCleanupFunction*) { return false; }
void RunRegisteredInitializers() {}
void RunRegisteredCleanups() {}
int GetRegisteredInitCleanupPairCount() { return 0; }
void PlayerRuntimeInitialize() {}
void PlayerRuntimeCleanup() {}
bool IsPlayerRuntimeInitialized() { return false; }
bool PlayerInitEngineNoGraphics(const std::string&, const std::string&) { return false; }
void RegisterBuiltinResourceFiles(const std::string&) {}
void InitializeEngine() {}
void InitializeEngineGraphics() {}
bool PlayerInitEngineGraphics() { return false; }
void PlayerLoadFirstLevel() {}
int GetPlayerPause() { return gPause; }
void SetPlayerPause(int state) { gPause = state; }
bool GetRunInBackground() { return false; }
void SetRunInBackground(bool) {}
bool NotifyPlayerQuit(bool) { return true; }
bool PlayerCleanup(bool, bool) { return true; }
void CleanupEngine() {}
void DestroyAllObjects() {}
bool IsStreamedLevelAvailable(const std::string&) { return false; }
bool GetLevelPaths(const std::string&, int, std::string& levelPath, std::string& sharedAssetsPath, int& levelIndex)
{
    levelPath.clear();
    sharedAssetsPath.clear();
    levelIndex = -1;
    return false;
}
void DontDestroyOnLoad(Object* object) { gLevelRecord.keepAlive.push_back(object ? object->GetInstanceID() : 0); }
int GetLoadedLevelIndex() { return gLevelRecord.loadedLevelIndex; }
std::string GetLoadedLevelName() { return std::string(); }
int GetLevelCount() { return 0; }
bool IsLoadingLevel() { return false; }
PlayerLevelRecord& GetPlayerLevelRecord() { return gLevelRecord; }
void ResetPlayerLevelRecord(int loadedLevelIndex)
{
    gLevelRecord = PlayerLevelRecord();
    gLevelRecord.loadedLevelIndex = loadedLevelIndex;
}
