// Arbitrary bytes opened as a serialized file handed over from memory, then every object of its
// table read. Nothing may crash, hang, read out of bounds or allocate more than the input holds.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    void Quiet(const char*, const char*, LogType) {}

    void Initialize()
    {
        static bool initialized = false;
        if (initialized)
            return;
        initialized = true;
        Thread::RecordMainThread();
        SetLogCallback(&Quiet, true);
        InitializeObjectRegistry();
        // Fuzzed files may hold build settings: keep their class in the program so that the
        // class list registers it with its code.
        static void (*volatile keepBuildSettings)() = &RegisterClass_BuildSettings;
        (void)keepBuildSettings;
        RegisterAllClasses();
        InitializeClassRegistry();
        GetManagerContext().InitializeClassIDs();
        CallClassInitializers();
        CallClassPostInitializers();
        new PathNamePersistentManager(2);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Initialize();
    std::vector<unsigned char> bytes(data, data + size);
    std::vector<unsigned char*> blocks;
    for (std::size_t at = 0; at < bytes.size() || at == 0; at += kSerializedFileMemoryBlockSize)
        blocks.push_back(bytes.data() + at);

    PersistentManager& manager = GetPersistentManager();
    if (!manager.LoadFileFromMemory("fuzz.assets", blocks.data(), 0, bytes.size()))
        return 0;
    const int index = manager.PathToFileIndex(std::string("fuzz.assets"), false);
    SerializedFile* file = manager.GetSerializedFile(index);
    if (file != nullptr)
    {
        std::vector<SInt32> ids;
        file->GetAllLocalIDs(ids);
        std::vector<SInt32> loaded;
        for (SInt32 localID : ids)
        {
            const SInt32 instanceID = manager.GetInstanceIDFromPathAndLocalID("fuzz.assets", localID);
            if (PPtrDereference(instanceID) != nullptr)
                loaded.push_back(instanceID);
        }
        // Destroying one object can take others with it (a game object its components), so
        // each is looked up again before it is destroyed.
        for (SInt32 instanceID : loaded)
            DestroySingleObject(Object::IDToPointer(instanceID));
    }
    manager.UnloadStream("fuzz.assets");
    manager.RemoveFileMappings("fuzz.assets");
    return 0;
}
