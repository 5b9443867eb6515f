#pragma once
// Writes a player data folder for the lifecycle tests and the start-up benchmark with the
// project's data-folder builder (Tools/DataBuilder), from a scene description made of the
// options:
//   "mainData"                 the global managers (manager of slot i at local ID i + 1, for
//                              every slot whose class has code in this program) and level 0,
//   "level0", "level1", ...    the levels 1, 2, ... of the build settings,
//   "sharedassets<n>.assets"   each level's shared assets (a PreloadData at local ID 1),
//   "Data/orvel default resources"
//                              the built-in resource file, registered as
//                              "library/orvel default resources", holding the built-in
//                              texture "Soft.psd" at its local ID (kBuiltinTextureLocalID).
//                              In programs where Texture2D has no code, BuiltinTextureStandIn
//                              stands in for it (install it with InstallBuiltinTextureStandIn in
//                              every process that writes or reads the file, after the class
//                              registry is built); elsewhere a real texture is written.
// Each level holds `objectsPerLevel` game objects with a Transform; every group of
// `groupSize` objects is one root with the others as its children. Object k of level n is named
// "Level<n> Object <k>". The data folder is also the application folder.
//
// The builder needs the object model and a persistent manager, which a player process brings
// up only once; WriteTestDataFolderInChildProcess therefore writes from a child process that
// brings the engine up, writes and exits, and leaves the calling process untouched. Call it
// before the calling process starts any thread.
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

#include <nlohmann/json.hpp>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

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

    using ::LevelFileName;
    using ::SharedAssetsFileName;

    inline std::string LevelObjectName(int buildIndex, int objectIndex)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "Level%d Object %d", buildIndex, objectIndex);
        return name;
    }

    using ::ClassHasCode;

    // A live game object of this name (the first one found), or null.
    inline GameObject* FindGameObject(const std::string& name)
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(ClassID(GameObject), &objects, false);
        for (Object* object : objects)
            if (name == object->GetName())
                return static_cast<GameObject*>(object);
        return nullptr;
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
        // The builder sets the number by name.
        void TransferTypeTree(TypeTreeTransfer& transfer) override
        {
            transfer.BeginTransfer("Base", "Texture2D", reinterpret_cast<char*>(this), 0);
            transfer.Transfer(number, "number");
            transfer.EndTransfer();
        }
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

    // The options as a scene description for the builder. The built-in texture carries the
    // stand-in's number while the stand-in is what Texture2D makes; a program with textures
    // writes a real one under the same name.
    inline nlohmann::json TestSceneDescription(const TestDataFolderOptions& options, bool textureStandIn = true)
    {
        nlohmann::json description = nlohmann::json::object();
        nlohmann::json& slots = description["managerSlots"] = nlohmann::json::object();
        for (const auto& [slot, classID] : options.slotClassOverrides)
            slots[std::to_string(slot)] = ClassHasCode(classID) ? nlohmann::json(ClassIDToString(classID)) : nlohmann::json();
        nlohmann::json& levels = description["levels"] = nlohmann::json::array();
        for (int level = 0; level < int(options.levelNames.size()); ++level)
        {
            nlohmann::json gameObjects = nlohmann::json::array();
            std::string root;
            for (int k = 0; k < options.objectsPerLevel; ++k)
            {
                const std::string name = LevelObjectName(level, k);
                const bool isRoot = options.groupSize <= 0 || k % options.groupSize == 0;
                if (isRoot && options.groupSize > 0)
                    root = name;
                gameObjects.push_back({ { "path", isRoot || root.empty() ? name : root + "/" + name } });
            }
            levels.push_back({ { "name", options.levelNames[std::size_t(level)] }, { "gameObjects", std::move(gameObjects) } });
        }
        nlohmann::json texture = { { "name", kBuiltinTextureName }, { "class", "Texture2D" } };
        if (textureStandIn)
            texture["fields"] = { { "number", int(kBuiltinTextureNumber) } };
        description["builtinResources"] = nlohmann::json::array({ texture });
        return description;
    }

    // Needs the object model, a persistent manager and the data folder set to the target.
    inline bool WriteTestDataFolder(const TestDataFolderOptions& options)
    {
        const bool standIn = InstallBuiltinTextureStandIn();
        if (!standIn && !ClassHasCode(ClassID(Texture2D)))
            return false;
        const std::string folder(GetDataFolder().c_str());
        DataFolderBuilder builder;
        BuildErrors errors;
        bool written = builder.Build(TestSceneDescription(options, standIn), errors);
        if (written && options.adjustManager)
            builder.ForEachObject(options.adjustManager);
        written = written && builder.Write(folder, folder, errors);
        for (const std::string& line : errors.Lines())
            std::fprintf(stderr, "test data folder: %s\n", line.c_str());
        builder.DestroyObjects();
        bool ok = written;
        for (int level : options.missingLevels)
            if (level > 0)
                ok = DeleteFileOrDirectory(AppendPathName(folder, LevelFileName(level)).c_str()) && ok;
        return ok;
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
            StartEngineForBuilding(folder);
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
