#pragma once

// Reading the global managers at start-up and integrating freshly loaded levels on the main
// thread: the previous level's objects go (except those kept alive), the new level's managers
// are installed, additively loaded levels merge their lightmaps, and scripts hear of the new
// level. Also the unloading of an asset bundle's files.

#include <cstdint>
#include <string>
#include <vector>

class AwakeQueue;
class Object;

// The five slots read before the graphics device exists, in reading order.
extern const int kPreloadedManagerSlots[5];

// Error text, empty on success.
std::string PreloadGlobalManagers(const std::string& file);
// Error text, empty on success.
std::string PlayerLoadGlobalManagers(const std::string& file);

// Awakes the loaded managers and installs one manager per slot, producing defaults for the
// slots the loaded objects leave empty.
void LoadLevelManagers(AwakeQueue& queue);

// The main-thread completion of a level load, per load mode.
void IntegrateLevelReplace(int levelIndex, const std::string& levelPath, AwakeQueue& queue);
void IntegrateLevelAdditive(const std::string& levelPath, AwakeQueue& queue);
void IntegrateMainData(AwakeQueue& queue);

// Destroys the previous level's objects and level managers; prints the time taken.
void UnloadLevelObjects();

// The serialized files an asset bundle holds; the asset-bundle class answers it through
// SetAssetBundleFileListFunction. Returns false when the bundle has already been unloaded.
typedef bool AssetBundleFileListFunction(Object& bundle, std::vector<std::string>& files);
void SetAssetBundleFileListFunction(AssetBundleFileListFunction* function);
void UnloadAssetBundleFiles(Object* bundle, bool unloadAllObjects);

// Destroys every loaded object of a serialized file and forgets its object mappings.
void UnloadAllObjectsOfFile(const std::string& path);

// Main-thread cost of the last level integration (any mode), for diagnostics and benchmarks:
// the whole integration, and the part spent waking the loaded objects.
struct LevelIntegrationTiming
{
    double integrateSeconds = 0.0;
    double awakeSeconds = 0.0;
    int objectCount = 0;
};
const LevelIntegrationTiming& GetLastLevelIntegrationTiming();

// The four 32-bit state words of a generator seeded with seed.
void ComputeRandomSeedWords(std::uint32_t seed, std::uint32_t out[4]);

// The steps of a replacing level change that belong to subsystems above the player runtime, in
// the order they run: hiding the keyboard comes before the old level is unloaded, the rest are the
// after-load clean-up (between unloading unused assets and waking the physics manager). Each
// subsystem registers its step at start-up, beside the step's code; a step nobody registered is
// reported once and not run (Runtime/Misc/SubsystemSteps.h).
enum LevelChangeStep
{
    kLevelChangeHideOnScreenKeyboard,
    kLevelChangeFlushTextMeshGenerators,
    kLevelChangeReleaseRenderTextureSurfaces,
    kLevelChangeForgetDeviceState,
    kLevelChangeCollectManagedGarbage,
    kLevelChangeUpdateParticleSystems,
    kLevelChangeUpdateParticleEmitters,
    kLevelChangeUpdateRenderers,
    kLevelChangeStepCount
};
typedef void LevelChangeStepFunction();
// Returns true (for the registering file's static initialiser).
bool RegisterLevelChangeStep(LevelChangeStep step, LevelChangeStepFunction* function);
// The step's name as the report gives it; null outside the table.
const char* GetLevelChangeStepName(int step);

// The random-number generators a replacing level change seeds anew, in seeding order: the
// physics code's, then the particle code's four. Generator i gets the state words of seed i + 1.
enum LevelRandomGenerator
{
    kLevelRandomPhysics,
    kLevelRandomParticles0,
    kLevelRandomParticles1,
    kLevelRandomParticles2,
    kLevelRandomParticles3,
    kLevelRandomGeneratorCount
};
typedef void LevelRandomSeedFunction(const std::uint32_t state[4]);
bool RegisterLevelRandomGenerator(LevelRandomGenerator generator, LevelRandomSeedFunction* function);
const char* GetLevelRandomGeneratorName(int generator);
