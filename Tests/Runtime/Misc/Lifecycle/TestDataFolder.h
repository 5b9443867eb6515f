#pragma once
// Writes a player data folder with the engine's own serialized-file writer, as a build would:
//   "mainData"                 the global managers (manager of slot i at local ID i + 1, for
//                              every slot whose class has code in this program) and level 0,
//   "level0", "level1", ...    the levels 1, 2, ... of the build settings,
//   "sharedassets<n>.assets"   each level's shared assets (a PreloadData at local ID 1),
//   "Data/orvel default resources"
//                              the built-in resource file, registered as
//                              "library/orvel default resources", holding the built-in
//                              texture "Soft.psd" at its local ID (kBuiltinTextureLocalID).
//                              Texture2D has no code in the runtime's programs: while it has
//                              none, BuiltinTextureStandIn stands in for it (install it with
//                              InstallBuiltinTextureStandIn in every process that writes or
//                              reads the file, after the class registry is built).
// Each level holds `objectsPerLevel` game objects with a Transform; every group of
// `groupSize` objects is one root with the others as its children. Object k of level n is named
// "Level<n> Object <k>".
//
// The writer needs the object model and a persistent manager, which a player process brings up
// only once; WriteTestDataFolderInChildProcess therefore writes from a child process that brings
// the engine up, writes and exits, and leaves the calling process untouched. Call it before the
// calling process starts any thread.
//
// No test framework here: the start-up benchmark uses it too.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"

namespace LifecycleTest
{
    struct TestDataFolderOptions
    {
        // The build settings' scene names; level n is written for each. Level 3 is "Menu".
        std::vector<std::string> levelNames = { "Levels/Start.level", "Levels/Market.level",
            "Levels/Garden.level", "Levels/Menu.level" };
        int objectsPerLevel = 8;
        int groupSize = 4;
        // Slot -> class ID stored at local ID slot + 1 instead of the slot's own class; -1 stores
        // nothing there.
        std::map<int, int> slotClassOverrides;
        // Levels (by build index) whose file is left out.
        std::vector<int> missingLevels;
        // Called with each global manager after its Reset, before it is written (null: none).
        std::function<void(Object& manager)> adjustManager;
    };

    inline std::string LevelFileName(int buildIndex)
    {
        if (buildIndex == 0)
            return "mainData";
        char name[32];
        std::snprintf(name, sizeof(name), "level%d", buildIndex - 1);
        return name;
    }

    inline std::string SharedAssetsFileName(int buildIndex)
    {
        char name[48];
        std::snprintf(name, sizeof(name), "sharedassets%d.assets", buildIndex);
        return name;
    }

    inline std::string LevelObjectName(int buildIndex, int objectIndex)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "Level%d Object %d", buildIndex, objectIndex);
        return name;
    }

    inline bool ClassHasCode(int classID)
    {
        const ClassRecord* record = classID >= 0 ? ClassIDToClassRecord(classID) : nullptr;
        return record != nullptr && record->factory != nullptr && !record->isAbstract;
    }

    // The built-in resource file as the engine registers it, where it lies below the
    // application folder, and the resource written into it.
    const char* const kBuiltinResourceFileName = "library/orvel default resources";
    const char* const kBuiltinResourceFilePath = "Data/orvel default resources";
    const char* const kBuiltinTextureName = "Soft.psd";
    enum { kBuiltinTextureLocalID = 10001, kBuiltinTextureNumber = 4242 };

    // A texture while Texture2D has no code: reports the class and stores one number.
    class BuiltinTextureStandIn : public Object
    {
    public:
        explicit BuiltinTextureStandIn(MemLabelId label) : Object(label) {}
        int GetClassID() const override { return ClassID(Texture2D); }
        void TransferWrite(BinaryWriteTransfer& transfer) override { transfer.Transfer(number, "number"); }
        void TransferRead(BinaryReadTransfer& transfer) override { transfer.Transfer(number, "number"); }
        SInt32 number = 0;
    };

    inline Object* CreateBuiltinTextureStandIn(MemLabelId label, ObjectCreationMode)
    {
        return NewObjectWithLabel<BuiltinTextureStandIn>(label);
    }

    // True when the stand-in is in place (false when Texture2D has code of its own or is not
    // registered). The class table goes with the engine's clean-up, and the stand-in with it.
    inline bool InstallBuiltinTextureStandIn()
    {
        ClassRecord* record = const_cast<ClassRecord*>(ClassIDToClassRecord(ClassID(Texture2D)));
        if (record == nullptr || (record->factory != nullptr && record->factory != &CreateBuiltinTextureStandIn))
            return false;
        record->factory = &CreateBuiltinTextureStandIn;
        return true;
    }

    inline bool WriteBuiltinResources()
    {
        if (!InstallBuiltinTextureStandIn())
            return false;
        BuiltinTextureStandIn* texture =
            static_cast<BuiltinTextureStandIn*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        if (texture == nullptr)
            return false;
        texture->number = kBuiltinTextureNumber;
        if (!CreateDirectoryRecursive(PathToAbsolutePath("Data").c_str()))
            return false;
        SerializedFileWriter writer(kBuiltinResourceFileName);
        return writer.AddObject(*texture, kBuiltinTextureLocalID) && writer.WriteToFile(kBuiltinResourceFilePath);
    }

    // Local IDs of a level's objects start here (above the global managers in "mainData").
    enum { kFirstLevelObjectLocalID = 100 };

    // Adds the level's game objects and transforms to the writer.
    inline void AddLevelObjects(SerializedFileWriter& writer, int buildIndex, const TestDataFolderOptions& options)
    {
        SInt32 localID = kFirstLevelObjectLocalID;
        Transform* root = nullptr;
        for (int k = 0; k < options.objectsPerLevel; ++k)
        {
            GameObject* gameObject = NewGameObjectWithTransform(LevelObjectName(buildIndex, k).c_str());
            Transform* transform = gameObject->QueryComponent<Transform>();
            if (options.groupSize > 0 && k % options.groupSize == 0)
                root = transform;
            else if (root != nullptr)
                transform->SetParent(root);
            writer.AddObject(*gameObject, localID++);
            writer.AddObject(*transform, localID++);
        }
    }

    inline bool WriteSharedAssets(int buildIndex)
    {
        const std::string name = SharedAssetsFileName(buildIndex);
        SerializedFileWriter writer(name);
        PreloadData* preload = ProduceObject<PreloadData>();
        if (preload == nullptr)
            return false;
        preload->SetName(name.c_str());
        writer.AddObject(*preload, 1);
        return writer.WriteToFile(name);
    }

    // Needs the object model, a persistent manager and the data folder set to the target.
    inline bool WriteTestDataFolder(const TestDataFolderOptions& options)
    {
        bool ok = true;
        {
            SerializedFileWriter writer("mainData");
            for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
            {
                int classID = GetManagerContext().m_ManagerClassIDs[slot];
                auto override = options.slotClassOverrides.find(slot);
                if (override != options.slotClassOverrides.end())
                    classID = override->second;
                if (!ClassHasCode(classID))
                    continue;
                Object* manager = Object::Produce(classID, 0, kMemManager, kCreateObjectDefault);
                manager->Reset();
                if (classID == ClassID(BuildSettings))
                    static_cast<BuildSettings*>(manager)->levels = options.levelNames;
                if (options.adjustManager)
                    options.adjustManager(*manager);
                writer.AddObject(*manager, slot + 1);
            }
            AddLevelObjects(writer, 0, options);
            ok = writer.WriteToFile("mainData") && ok;
        }
        for (int level = 0; level < int(options.levelNames.size()); ++level)
        {
            ok = WriteSharedAssets(level) && ok;
            bool missing = false;
            for (int index : options.missingLevels)
                missing = missing || index == level;
            if (level == 0 || missing)
                continue;
            const std::string name = LevelFileName(level);
            SerializedFileWriter writer(name);
            AddLevelObjects(writer, level, options);
            ok = writer.WriteToFile(name) && ok;
        }
        return WriteBuiltinResources() && ok;
    }

    // The live game object of that name, or null.
    inline GameObject* FindGameObject(const std::string& name)
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(ClassID(GameObject), &objects, false);
        for (Object* object : objects)
            if (name == object->GetName())
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    // Writes the folder from a child process; true when the child wrote every file.
    inline bool WriteTestDataFolderInChildProcess(const std::string& folder, const TestDataFolderOptions& options)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child < 0)
            return false;
        if (child == 0)
        {
            PlayerRuntimeInitialize();
            InitPersistentManager();
            SetDataFolder(folder);
            InitializeEngine();
            const bool ok = WriteTestDataFolder(options);
            std::fflush(stdout);
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child)
            return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
}
