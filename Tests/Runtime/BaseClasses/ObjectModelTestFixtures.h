#pragma once

// Shared set-up of the object-model tests: the engine's class list and messages initialised once
// per test program (as engine start-up does), plus small fixture classes:
//   RecordingComponent - a component that records its wake-ups and deactivations in one journal
//                        and can act from inside them; it reports whatever class ID it is made
//                        with (so it can stand for a rigid body or a script in the wake order).
//   HierarchyTransform - a component reporting class 4 that keeps a parent and children, the
//                        hierarchy the game objects walk through TransformHierarchyAccess.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tests/Common/EngineClasses.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/LogCapture.h"

namespace ObjectModelTest
{
    // A class ID no engine class uses.
    const int kRecordingComponentClassID = 212;

    inline std::vector<std::string>& Journal()
    {
        static std::vector<std::string> journal;
        return journal;
    }

    class RecordingComponent : public Component
    {
    public:
        RecordingComponent(MemLabelId label, int reportedClassID, const char* name)
            : Component(label), m_ReportedClassID(reportedClassID), m_Label(name)
        {
        }

        int GetClassID() const override { return m_ReportedClassID; }

        void AwakeAfterLoad(AwakeFromLoadMode mode) override
        {
            Component::AwakeAfterLoad(mode);
            Journal().push_back("awake " + m_Label + " " + std::to_string((int)mode));
            if (onAwake)
                onAwake(*this);
        }
        void Deactivate(DeactivateOperation operation) override
        {
            Journal().push_back("deactivate " + m_Label + " " + std::to_string((int)operation));
            if (onDeactivate)
                onDeactivate(*this);
        }
        UInt32 GetSupportedMessages() override { return supportedMessages; }
        void SupportedMessagesDidChange(int mask) override
        {
            Journal().push_back("mask " + m_Label + " " + std::to_string(mask));
        }

        const std::string& GetLabel() const { return m_Label; }

        std::function<void(RecordingComponent&)> onAwake;
        std::function<void(RecordingComponent&)> onDeactivate;
        UInt32 supportedMessages = 0;
        std::vector<std::string> messages;

    private:
        int m_ReportedClassID;
        std::string m_Label;
    };

    class HierarchyTransform : public Component
    {
    public:
        explicit HierarchyTransform(MemLabelId label) : Component(label) {}
        int GetClassID() const override { return ClassID(Transform); }

        GameObject* parent = nullptr;
        std::vector<GameObject*> children;
    };

    inline void RecordMessage(Object* receiver, int messageID, MessagePayload& data)
    {
        RecordingComponent* component = static_cast<RecordingComponent*>(receiver);
        component->messages.push_back(std::string(GetMessageHandler().MessageIDToName(messageID)) + " " +
            std::to_string(data.kind));
    }

    inline void RegisterRecordingComponentClass()
    {
        RegisterClass(kRecordingComponentClassID, ClassID(Component), "RecordingComponent",
            (int)sizeof(RecordingComponent), nullptr, false);
    }

    inline void InitializeRecordingComponentClass()
    {
        RegisterMessageHandler(kRecordingComponentClassID, kLayersChanged, &RecordMessage, 0);
        RegisterMessageHandler(kRecordingComponentClassID, kDidAddComponent, &RecordMessage, ClassID(Component));
    }

    inline GameObject* ParentOf(Component& transform) { return static_cast<HierarchyTransform&>(transform).parent; }
    inline int ChildCountOf(Component& transform) { return (int)static_cast<HierarchyTransform&>(transform).children.size(); }
    inline GameObject* ChildOf(Component& transform, int index) { return static_cast<HierarchyTransform&>(transform).children[index]; }

    // The fixture classes' registrations, before the class registry is built.
    inline void RegisterTestClasses()
    {
        RegisterClassCallbacks(kRecordingComponentClassID, &RegisterRecordingComponentClass,
            &InitializeRecordingComponentClass, nullptr, nullptr);
    }

    // Engine start-up as far as the object model goes, once per process.
    inline void EnsureObjectModel()
    {
        static bool initialized = false;
        if (initialized)
            return;
        initialized = true;
        StartEngineClassesOnce(&RegisterTestClasses);
        static const TransformHierarchyAccess access = { &ParentOf, &ChildCountOf, &ChildOf };
        SetTransformHierarchyAccess(&access);
    }

    // Made by code the way engine classes are: allocated under a label, then registered.
    inline RecordingComponent* MakeRecordingComponent(const char* name, int reportedClassID = kRecordingComponentClassID)
    {
        RecordingComponent* component = NewObjectWithLabel<RecordingComponent>(kMemBaseObject, reportedClassID, name);
        AllocateAndRegisterInstanceID(component);
        return component;
    }

    inline GameObject* MakeGameObject(const char* name)
    {
        GameObject* gameObject = ProduceObject<GameObject>();
        gameObject->Reset();
        gameObject->SetName(name);
        return gameObject;
    }

    // A game object with a hierarchy transform, attached under parent (or a root).
    inline GameObject* MakeNode(const char* name, GameObject* parent)
    {
        GameObject* gameObject = MakeGameObject(name);
        HierarchyTransform* transform = NewObjectWithLabel<HierarchyTransform>(kMemBaseObject);
        AllocateAndRegisterInstanceID(transform);
        gameObject->AddComponentEntry(*transform);
        if (parent != nullptr)
        {
            transform->parent = parent;
            static_cast<HierarchyTransform*>(parent->QueryComponentExactClassID(ClassID(Transform)))->children.push_back(gameObject);
        }
        return gameObject;
    }

    // Destroys a game object with its components (children are the caller's business).
    inline void DestroyGameObjectAndComponents(GameObject* gameObject)
    {
        std::vector<Component*> components;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            components.push_back(gameObject->GetComponentPtrAtIndex(i));
        gameObject->NotifyWillDestroy();
        for (Component* component : components)
            DestroySingleObject(component);
        DestroySingleObject(gameObject);
    }

    // Records every log entry while alive; counts as int, as the object-model tests compare them.
    class LogRecorder : public LogCapture
    {
    public:
        int CountContaining(const std::string& text) const { return (int)LogCapture::CountContaining(text); }
    };

    class ObjectModelFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            EnsureObjectModel();
            Journal().clear();
        }
    };
}
