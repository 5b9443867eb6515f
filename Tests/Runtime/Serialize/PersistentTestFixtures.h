/*
 * Lets a test write objects to a serialized file and load them back through a persistent manager,
 * then check the values, the wake-ups and the load steps. MakeAsset produces an object through the
 * class registry, Write stores it under a local ID chosen by the caller, and Load turns the same
 * name and ID back into an object. The journal, the construction counter and the thread hook are
 * process-wide, so SetUp resets the journal and the hook, while the counter keeps growing.
 * EnsureEngine has to run before anything is produced, which SetUp takes care of.
 */
#pragma once
// Shared set-up of the serialized-file and persistent-manager tests: the engine's class list
// with two test classes, a temporary data folder, a fresh persistent manager per test, and
// clean-up of every object a test left behind.
//
//   TestAsset (class 200, an asset): a number, a text, an array and two references, the first
//   followed by the reference collector. It counts constructions and records its wake-ups.
//   TestBehaviour: reports whatever class ID it is made with (so it can stand for a rigid body,
//   a manager or a script behaviour in the wake order) and records its wake-ups.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace PersistentTest
{
    const int kTestAssetClassID = 200;

    // Wake-up lines of both test classes in call order, so one list shows how they interleave. It
    // is a plain vector without a lock, and its content survives TearDown until the next SetUp
    // clears it.
    inline std::vector<std::string>& Journal()
    {
        static std::vector<std::string> journal;
        return journal;
    }

    class TestAsset : public Object
    {
    public:
        typedef Object Super;
        explicit TestAsset(MemLabelId label) : Object(label) { ++Constructed(); }

        static int GetClassIDStatic() { return kTestAssetClassID; }
        static const char* GetClassStringStatic() { return "TestAsset"; }
        int GetClassID() const override { return kTestAssetClassID; }

        void TransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
        void TransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }
        void TransferRemap(PPtrRemapTransfer& transfer) override { Transfer(transfer); }
        // Opens a root node around the shared field body, so the fields become children of "Base".
        // BeginTransfer and EndTransfer must stay paired.
        void TransferTypeTree(TypeTreeTransfer& transfer) override
        {
            transfer.BeginTransfer("Base", "TestAsset", reinterpret_cast<char*>(this), 0);
            Transfer(transfer);
            transfer.EndTransfer();
        }

        // One body serves writing, reading, remapping and the type tree, which keeps the four in
        // step. The order of the calls is the stored order, so moving or adding a field changes
        // the file layout and the type tree together.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(value, "m_Value");
            transfer.Transfer(flag, "m_Flag");
            // The number and the flag take 4 + 1 = 5 bytes, so padding is needed before the text.
            // Reading and writing both pass through here and skip the same amount.
            transfer.Align();
            transfer.Transfer(text, "m_Text");
            transfer.Transfer(numbers, "m_Numbers");
            transfer.Transfer(strong, "m_Strong", kStrongReference);
            transfer.Transfer(weak, "m_Weak");
        }

        void AwakeAfterLoad(AwakeFromLoadMode mode) override
        {
            lastAwakeMode = int(mode);
            // Uses the text already held by the object: text "a" with mode value 1 records "awake
            // a 1".
            Journal().push_back("awake " + text + " " + std::to_string(int(mode)));
        }
        void ThreadAwake() override
        {
            threadAwoken = true;
            // Calling an empty std::function throws, hence the test. The flag above is set first,
            // so the hook already sees threadAwoken as true.
            if (OnThreadAwake())
                OnThreadAwake()(*this);
        }

        // Never reset here, so a test should compare the count before and after the step it
        // measures.
        static std::atomic<int>& Constructed()
        {
            static std::atomic<int> count{0};
            return count;
        }
        static std::function<void(TestAsset&)>& OnThreadAwake()
        {
            static std::function<void(TestAsset&)> hook;
            return hook;
        }
        static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<TestAsset>(label); }

        SInt32 value = 0;
        UInt8 flag = 0;
        std::string text;
        std::vector<SInt32> numbers;
        PPtr<Object> strong;
        PPtr<Object> weak;
        // Stays -1 until AwakeAfterLoad runs, which tells "not woken" apart from a mode of value
        // 0.
        int lastAwakeMode = -1;
        bool threadAwoken = false;
    };

    class TestBehaviour : public Object
    {
    public:
        TestBehaviour(MemLabelId label, int reportedClassID, const std::string& name)
            : Object(label), m_ReportedClassID(reportedClassID), m_Name(name)
        {
        }
        int GetClassID() const override { return m_ReportedClassID; }
        void AwakeAfterLoad(AwakeFromLoadMode mode) override
        {
            Journal().push_back("awake " + m_Name + " " + std::to_string(int(mode)));
        }
        int executionOrder = 0;

    private:
        int m_ReportedClassID;
        std::string m_Name;
    };

    inline void RegisterTestAssetClass()
    {
        RegisterClass(kTestAssetClassID, ClassID(Object), "TestAsset", int(sizeof(TestAsset)), &TestAsset::Create, false);
    }

    // Engine start-up as far as these tests go, once per process.
    inline void EnsureEngine()
    {
        static bool initialized = false;
        if (initialized)
            return;
        // Set before the steps below, so they are not repeated even if one fails midway. The guard
        // has no lock, and the first caller's thread is recorded as the main thread.
        initialized = true;
        Thread::RecordMainThread();
        InitializeObjectRegistry();
        RegisterAllClasses();
        // The test class must be announced before InitializeClassRegistry, alongside the engine's
        // own classes.
        RegisterClassCallbacks(kTestAssetClassID, &RegisterTestAssetClass, nullptr, nullptr, nullptr);
        InitializeClassRegistry();
        GetManagerContext().InitializeClassIDs();
        CallClassInitializers();
        CallClassPostInitializers();
    }

    inline TestAsset* MakeAsset(const std::string& text, SInt32 value = 0)
    {
        // The static_cast relies on class 200 being registered with TestAsset::Create as its
        // factory.
        TestAsset* asset = static_cast<TestAsset*>(Object::Produce(kTestAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
        asset->text = text;
        asset->value = value;
        return asset;
    }

    inline std::vector<UInt8> ReadBytes(const std::string& path)
    {
        std::vector<UInt8> bytes(std::size_t(GetFileLength(path)));
        if (!bytes.empty())
            ReadFileToBuffer(path, bytes.data(), bytes.size());
        return bytes;
    }

    // A data folder and a persistent manager for one test; every test object still alive
    // afterwards is destroyed.
    class PersistentTestBase : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            EnsureEngine();
            Journal().clear();
            TestAsset::OnThreadAwake() = nullptr;
            SetDataFolder(folder.Path());
            manager = new PathNamePersistentManager(2);
        }
        void TearDown() override
        {
            // The hook goes first because it may refer to locals of the finished test, and the
            // integration below could otherwise still reach it.
            TestAsset::OnThreadAwake() = nullptr;
            if (manager->HasPendingIntegration())
                manager->IntegrateAllThreaded();
            // Runs after pending loads are integrated, so their objects can be found too, and
            // while the manager still exists.
            DestroyAll();
            delete manager;
            ClearDataFolder();
        }
        static void DestroyAll()
        {
            std::vector<Object*> objects;
            // Pointers are gathered into a separate list first, so destroying objects does not
            // disturb the search.
            Object::FindAllDerivedObjectPointers(kTestAssetClassID, &objects, false);
            for (Object* object : objects)
                DestroySingleObject(object);
        }
        // Written by the writer into the data folder.
        bool Write(const std::string& name, const std::vector<std::pair<Object*, SInt32>>& objects)
        {
            SerializedFileWriter writer(name);
            for (const auto& entry : objects)
                if (!writer.AddObject(*entry.first, entry.second))
                    return false;
            return writer.WriteToFile(name);
        }
        TestAsset* Load(const std::string& name, SInt32 localID)
        {
            // Gives null when nothing could be loaded or the object is not a TestAsset. An asset
            // written as {asset, 5} is loaded with local ID 5.
            return dynamic_cast<TestAsset*>(PPtrDereference(manager->GetInstanceIDFromPathAndLocalID(name, localID)));
        }

        // Being a member, it outlives TearDown, so the folder object still exists while the
        // manager is deleted.
        TemporaryFolder folder;
        PersistentManager* manager = nullptr;
    };
}
