#include "Runtime/Misc/SaveAndLoadHelper.h"

const int kPreloadedManagerSlots[5] = { 0, 1, 11, 6, 12 };

namespace
{
    AssetBundleFileListFunction* gBundleFileList = nullptr;
}

std::string PreloadGlobalManagers(const std::string&) { return std::string(); }
std::string PlayerLoadGlobalManagers(const std::string&) { return std::string(); }
void LoadLevelManagers(AwakeQueue&) {}
void IntegrateLevelReplace(int, const std::string&, AwakeQueue&) {}
void IntegrateLevelAdditive(const std::string&, AwakeQueue&) {}
void IntegrateMainData(AwakeQueue&) {}
void UnloadLevelObjects() {}
void SetAssetBundleFileListFunction(AssetBundleFileListFunction* function) { gBundleFileList = function; }
void UnloadAssetBundleFiles(Object*, bool) {}
void UnloadAllObjectsOfFile(const std::string&) {}

void ComputeRandomSeedWords(std::uint32_t seed, std::uint32_t out[4])
{
    out[0] = seed;
    for (int i = 1; i < 4; ++i)
        out[i] = out[i - 1] * 1812433253u + 1u;
}
