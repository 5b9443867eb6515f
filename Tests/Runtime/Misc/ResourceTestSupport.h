#pragma once
// Shared set-up of the resource-manager, built-in resource and primitive tests:
//   StandInAsset      - an asset that reports whatever class ID it is made with (a texture, a
//                       font, a mesh, ...) and stores one number, so tests can tell objects
//                       apart after a file round trip.
//   StandInComponent  - a component that reports its class ID and writes its resets and
//                       wake-ups into the journal.
//   StandInFactories  - gives factory-less class records (classes whose code is not part of
//                       this build) a stand-in factory for one test, so the persistent manager
//                       and the component functions can produce them; taken away afterwards.
//   ResourceFixture   - the object model, the Transform's own hierarchy access, a temporary data
//                       folder and a fresh persistent manager per test.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <string>
#include <utility>
#include <vector>

namespace ResourceTest
{
    inline std::vector<std::string>& Journal() { return ObjectModelTest::Journal(); }

    class StandInAsset : public Object
    {
    public:
        StandInAsset(MemLabelId label, int classID) : Object(label), m_ClassID(classID) {}
        int GetClassID() const override { return m_ClassID; }

        void TransferWrite(BinaryWriteTransfer& transfer) override { transfer.Transfer(number, "number"); }
        void TransferRead(BinaryReadTransfer& transfer) override { transfer.Transfer(number, "number"); }

        SInt32 number = 0;

    private:
        int m_ClassID;
    };

    class StandInComponent : public Component
    {
    public:
        StandInComponent(MemLabelId label, int classID) : Component(label), m_ClassID(classID) {}
        int GetClassID() const override { return m_ClassID; }

        void Reset() override
        {
            Component::Reset();
            Journal().push_back(std::string("reset ") + ClassIDToString(m_ClassID));
        }
        void CallScriptReset() override { Journal().push_back(std::string("script reset ") + ClassIDToString(m_ClassID)); }
        void AwakeAfterLoad(AwakeFromLoadMode mode) override
        {
            Component::AwakeAfterLoad(mode);
            Journal().push_back(std::string("awake ") + ClassIDToString(m_ClassID) + " " + std::to_string(int(mode)));
        }

    private:
        int m_ClassID;
    };

    // A stand-in made by code and registered with a new run-time ID.
    inline StandInAsset* MakeAsset(int classID, SInt32 number)
    {
        StandInAsset* asset = NewObjectWithLabel<StandInAsset>(kMemBaseObject, classID);
        AllocateAndRegisterInstanceID(asset);
        asset->number = number;
        return asset;
    }

    template<int ID>
    Object* CreateStandInAsset(MemLabelId label, ObjectCreationMode)
    {
        return NewObjectWithLabel<StandInAsset>(label, ID);
    }

    template<int ID>
    Object* CreateStandInComponent(MemLabelId label, ObjectCreationMode)
    {
        return NewObjectWithLabel<StandInComponent>(label, ID);
    }

    // Installs factories into class records that have none; Restore takes exactly those away.
    class StandInFactories
    {
    public:
        StandInFactories() = default;
        StandInFactories(const StandInFactories&) = delete;
        StandInFactories& operator=(const StandInFactories&) = delete;
        ~StandInFactories() { Restore(); }

        template<int ID>
        void Asset() { Install(ID, &CreateStandInAsset<ID>); }
        template<int ID>
        void Component() { Install(ID, &CreateStandInComponent<ID>); }

        void Restore()
        {
            for (const auto& installed : m_Installed)
            {
                ClassRecord* record = const_cast<ClassRecord*>(ClassIDToClassRecord(installed.first));
                if (record != nullptr && record->factory == installed.second)
                    record->factory = nullptr;
            }
            m_Installed.clear();
        }

    private:
        void Install(int classID, ObjectFactory* factory)
        {
            ClassRecord* record = const_cast<ClassRecord*>(ClassIDToClassRecord(classID));
            ASSERT_NE(record, nullptr) << "class " << classID << " is not registered";
            ASSERT_EQ(record->factory, nullptr) << "class " << classID << " has code in this build";
            record->factory = factory;
            m_Installed.emplace_back(classID, factory);
        }

        std::vector<std::pair<int, ObjectFactory*>> m_Installed;
    };

    class ResourceFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ObjectModelTest::EnsureObjectModel();
            Journal().clear();
            m_PreviousAccess = GetTransformHierarchyAccess();
            SetTransformHierarchyAccess(&Transform::GetHierarchyAccess());
            ASSERT_EQ(GetPersistentManagerPtr(), nullptr);
            SetDataFolder(folder.Path());
            manager = new PathNamePersistentManager(2);
        }
        void TearDown() override
        {
            Forget();
            for (std::size_t i = m_Owned.size(); i-- > 0;)
                DestroyOwned(m_Owned[i]);
            m_Owned.clear();
            delete manager;
            manager = nullptr;
            ClearDataFolder();
            factories.Restore();
            SetTransformHierarchyAccess(m_PreviousAccess);
        }

        // Destroyed at tear-down when still alive (loaded objects included).
        void Own(SInt32 instanceID) { m_Owned.push_back(instanceID); }
        void Own(Object* object) { Own(object->GetInstanceID()); }

        // Writes the objects into a file registered under `path`, stored at `outputPath` inside
        // the data folder. Forget destroys everything written so far, so that only the files
        // hold it (write every file first: a destroyed object loses its file identity).
        void Write(const std::string& path, const std::string& outputPath,
            const std::vector<std::pair<Object*, SInt32>>& objects)
        {
            SerializedFileWriter writer(path);
            for (const auto& entry : objects)
            {
                ASSERT_TRUE(writer.AddObject(*entry.first, entry.second));
                m_Written.push_back(entry.first->GetInstanceID());
            }
            ASSERT_TRUE(writer.WriteToFile(outputPath));
        }
        void Forget()
        {
            for (SInt32 instanceID : m_Written)
                DestroyOwned(instanceID);
            m_Written.clear();
        }
        void WriteAndForget(const std::string& path, const std::string& outputPath,
            const std::vector<std::pair<Object*, SInt32>>& objects)
        {
            Write(path, outputPath, objects);
            Forget();
        }

        static void DestroyOwned(SInt32 instanceID)
        {
            Object* object = Object::IDToPointerNoLock(instanceID);
            if (object == nullptr)
                return;
            if (Component* component = DynamicCastByClassID<Component>(object))
                if (GameObject* owner = component->GetGameObjectPtr())
                    object = owner;
            if (GameObject* gameObject = DynamicCastByClassID<GameObject>(object))
                DestroyGameObjectHierarchy(*gameObject);
            else
                DestroySingleObject(object);
        }

        TemporaryFolder folder;
        PersistentManager* manager = nullptr;
        StandInFactories factories;

    private:
        const TransformHierarchyAccess* m_PreviousAccess = nullptr;
        std::vector<SInt32> m_Owned;
        std::vector<SInt32> m_Written;
    };
}
