/*
 * Lets a test run the real player loop step by step. The clock is one static value that SetUp
 * restarts and Frame moves forward, so the loop sees just the time a test gives it. Each test gets
 * its own time, delayed-call and physics managers, put into the manager context before two idle
 * frames are run. Make and Material note what they create, and TearDown uses those notes to clear
 * the main scene. That scene is reached through a static accessor and outlives the physics manager
 * of a single test, so an actor left behind would show up in later tests.
 */
#pragma once

// Set-up of the physics tests: the engine's object model with the physics classes registered with
// their code (and their class initialisers run, which start the kit), a time manager on a test
// clock driving the real player loop, the physics manager in slot 10, and helpers that build game
// objects with transforms and components.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Physics/PhysicsEngineStartup.h"

namespace PhysicsTest
{
    // Records the log while alive.
    class LogRecorder
    {
    public:
        LogRecorder()
        {
            // The entries are static and shared by all recorders, so a new recorder starts from an
            // empty list and also wipes what an enclosing one has gathered.
            Entries().clear();
            m_Previous = GetLogCallback();
            SetLogCallback(&LogRecorder::Record, true);
        }
        // Puts back the handler found at construction, so nested recorders have to end in the
        // reverse order of their creation.
        ~LogRecorder() { SetLogCallback(m_Previous, false); }
        // Counts entries, not occurrences: a message that holds the text twice adds one, since
        // each comparison adds only 0 or 1.
        size_t CountContaining(const std::string& text) const
        {
            size_t count = 0;
            for (const std::string& entry : Entries())
                count += entry.find(text) != std::string::npos;
            return count;
        }
        size_t Count() const { return Entries().size(); }

    private:
        // Static storage is needed because the log callback is a plain function with no recorder
        // instance to write to.
        static std::vector<std::string>& Entries()
        {
            static std::vector<std::string> entries;
            return entries;
        }
        static void Record(const char* message, const char*, LogType) { Entries().push_back(message); }
        LogEntryHandler m_Previous;
    };

    inline void EnsurePhysicsEngine() { PhysicsStartup::EnsurePhysicsEngine(); }

    // An object's stored form through its binary write transfer.
    template<class T>
    std::vector<UInt8> Write(T& object)
    {
        dynamic_array<UInt8> buffer(kMemSerialization);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer transfer;
        transfer.SetCachedWriter(writer);
        object.TransferWrite(transfer);
        // An EXPECT, so a failed write is reported but the bytes gathered so far are still
        // returned and the caller goes on.
        EXPECT_TRUE(transfer.CompleteWriting());
        return std::vector<UInt8>(buffer.begin(), buffer.end());
    }

    // Reads the stored form into the object; every byte must be consumed.
    template<class T>
    void Read(T& object, const std::vector<UInt8>& bytes)
    {
        MemoryCacheReader reader(bytes.data(), bytes.size());
        BinaryReadTransfer transfer;
        transfer.SetCachedReader(reader, 0, bytes.size());
        object.TransferRead(transfer);
        // EndReading is compared with the full size, so a type whose read and write disagree on
        // its length fails here even when its fields look right.
        EXPECT_EQ(bytes.size(), transfer.EndReading());
    }

    // Returns a reference so that callers can set or advance the time; being static, the value
    // carries over from one test to the next.
    inline double& Clock()
    {
        static double now = 0.0;
        return now;
    }
    // A plain function, so that its address can be given to the time manager as its source of real
    // time.
    inline double ReadClock() { return Clock(); }

    class PhysicsFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            EnsurePhysicsEngine();
            ASSERT_NE(PhysicsManager::GetMainScene(), nullptr);
            // Starts every test at the same moment, whatever the test before it left in the static
            // clock.
            Clock() = 100.0;
            TimeManager::SetRealtimeSource(&ReadClock);
            time = ProduceObject<TimeManager>(kMemManager);
            time->Reset();
            // Must agree with the 0.02 s that Steps adds per frame. The maximum of 0.1 s set next
            // is five such steps.
            time->SetFixedDeltaTime(0.02f);
            time->SetMaximumDeltaTime(0.1f);
            time->AwakeAfterLoad(kDefaultAwakeFromLoad);
            SetManagerInContext(ManagerContext::kTimeManager, time);
            delayed = ProduceObject<DelayedCallManager>(kMemManager);
            SetManagerInContext(ManagerContext::kDelayedCallManager, delayed);
            physics = ProduceObject<PhysicsManager>(kMemManager);
            physics->Reset();
            // The manager is in its slot before its awake call, so code reached from there that
            // looks it up in the context finds it.
            SetManagerInContext(ManagerContext::kPhysicsManager, physics);
            physics->AwakeAfterLoad(kDefaultAwakeFromLoad);
            // Two frames with no time passing take the new managers through the loop once or more
            // before the test places its first object.
            Frame(0.0);
            Frame(0.0);
        }

        void TearDown() override
        {
            // Newest first. An ID whose object is already gone gives null and is skipped, and so
            // is an object with a parent, because it goes when its root is destroyed.
            for (auto it = objects.rbegin(); it != objects.rend(); ++it)
                if (GameObject* gameObject = dynamic_cast<GameObject*>(Object::IDToPointer(*it)))
                    if (Transform* transform = gameObject->QueryComponent<Transform>(); transform == nullptr || transform->GetParent() == nullptr)
                        DestroyObjectWithChecks(gameObject, true);
            // Materials go after the objects, since colliders may still refer to them until then.
            for (SInt32 id : assets)
                DestroyObjectByInstanceID(id);
            EXPECT_EQ(0u, PhysicsManager::GetMainScene()->getNbActors()) << "every actor goes with its objects";
            // The managers go in the reverse order of their creation, after the scene has been
            // checked.
            DestroySingleObject(physics);
            DestroySingleObject(delayed);
            DestroySingleObject(time);
            TimeManager::SetRealtimeSource(nullptr);
        }

        // One player-loop frame after the given seconds.
        void Frame(double seconds)
        {
            // The clock has to move before the loop runs, or the frame would see no time passing.
            Clock() += seconds;
            PlayerLoop();
        }
        // Frames of exactly one fixed step each.
        void Steps(int count)
        {
            for (int i = 0; i < count; ++i)
                Frame(0.02);
        }

        GameObject* Make(const char* name, const Vector3f& position = Vector3f(0, 0, 0), GameObject* parent = nullptr)
        {
            GameObject* gameObject = NewGameObjectWithTransform(name);
            objects.push_back(gameObject->GetInstanceID());
            Transform* transform = gameObject->QueryComponent<Transform>();
            if (parent != nullptr)
                transform->SetParent(parent->QueryComponent<Transform>(), Transform::kWorldPositionStays);
            // The position is in world space and is set after parenting: a child made at (3, 5, 0)
            // under an unturned, unscaled root at (0, 5, 0) ends with the local position (3, 0,
            // 0).
            transform->SetPosition(position);
            if (!gameObject->IsSelfActive())
                gameObject->Activate();
            return gameObject;
        }
        template<class T>
        T* Add(GameObject& gameObject)
        {
            std::string error;
            Component* component = AddComponent(gameObject, T::GetClassIDStatic(), nullptr, &error);
            // ASSERT cannot be used in a function that returns a value, so a failure is recorded
            // with the engine's error text and null is returned.
            EXPECT_NE(component, nullptr) << error;
            return static_cast<T*>(component);
        }
        // A box collider with an optional rigid body.
        GameObject* Box(const char* name, const Vector3f& position, const Vector3f& size, bool body)
        {
            GameObject* gameObject = Make(name, position);
            Add<BoxCollider>(*gameObject)->SetSize(size);
            if (body)
                Add<Rigidbody>(*gameObject);
            return gameObject;
        }
        // A material belongs to no game object, so it is listed separately for TearDown.
        PhysicMaterial* Material()
        {
            PhysicMaterial* material = ProduceObject<PhysicMaterial>();
            material->Reset();
            assets.push_back(material->GetInstanceID());
            return material;
        }

        // Both accessors dereference the result without a check, so the object must have the
        // component.
        static Transform& TransformOf(GameObject* gameObject) { return *gameObject->QueryComponent<Transform>(); }
        static Rigidbody& BodyOf(GameObject* gameObject) { return *gameObject->QueryComponent<Rigidbody>(); }

        TimeManager* time = nullptr;
        DelayedCallManager* delayed = nullptr;
        PhysicsManager* physics = nullptr;
        // Instance IDs instead of pointers, because a test may destroy an object itself and a
        // pointer to it would then dangle.
        std::vector<SInt32> objects;
        std::vector<SInt32> assets;
    };
}
