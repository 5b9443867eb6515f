// Arbitrary bytes read as the stored data of the managers and assets that start-up and level
// loading read from a data folder (player, quality, build and resource settings, preload data,
// time, input and tags), then repaired, woken, written back and destroyed as the engine does with
// them. The first byte picks the class. Nothing may crash, index an empty list, read out of bounds
// or allocate more than the input holds.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace
{
    void Quiet(const char*, const char*, LogType) {}

    // The classes under test are kept in the program, so the class list registers them with
    // their code.
    void (*volatile kKeepClasses[])() = {
        &RegisterClass_PlayerSettings, &RegisterClass_QualitySettings, &RegisterClass_ResourceManager,
        &RegisterClass_PreloadData, &RegisterClass_BuildSettings, &RegisterClass_TimeManager,
        &RegisterClass_InputManager,
    };

    const int kClassIDs[] = {
        ClassID(PlayerSettings), ClassID(QualitySettings), ClassID(BuildSettings), ClassID(ResourceManager),
        ClassID(PreloadData), ClassID(TimeManager), ClassID(InputManager), ClassID(TagManager),
    };

    void Initialize()
    {
        static bool initialized = false;
        if (initialized)
            return;
        initialized = true;
        std::uintptr_t linked = 0;
        for (void (*registerClass)() : kKeepClasses)
            linked |= reinterpret_cast<std::uintptr_t>(registerClass);
        if (linked == 0)
            __builtin_trap();
        Thread::RecordMainThread();
        SetLogCallback(&Quiet, true);
        InitializeObjectRegistry();
        RegisterAllClasses();
        InitializeClassRegistry();
        GetManagerContext().InitializeClassIDs();
        AssignMessageIDs();
        CallClassInitializers();
        CallClassPostInitializers();
        ResolveMessageHandlers();
        new PathNamePersistentManager(2);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Initialize();
    if (size == 0)
        return 0;
    const int classID = kClassIDs[data[0] % (sizeof(kClassIDs) / sizeof(kClassIDs[0]))];
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        __builtin_trap();   // a class under test lost its code
    object->Reset();

    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ReadObjectFromBuffer(*object, bytes);
    object->CheckConsistency();
    object->AwakeAfterLoad(kDidLoadFromDisk);
    if (QualitySettings* quality = dynamic_cast<QualitySettings*>(object))
        (void)quality->GetCurrentShadowDistance();

    dynamic_array<UInt8> written(kMemTempAlloc);
    WriteObjectToBuffer(*object, written);
    DestroySingleObject(object);
    return 0;
}
