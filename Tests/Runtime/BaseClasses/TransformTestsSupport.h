#pragma once

// Shared set-up of the transform, component-function and cloning tests.
//
//   TraceComponent  - a producible component class (ID 213, "TraceComponent") that listens to
//                     "OnTransformChanged" and writes its masks, deactivations, will-destroy
//                     notifications and destruction into one journal, and can act from inside
//                     each of them. It also carries one object reference field, so cloning
//                     tests can see references remapped.
//   StandIn         - factories for engine classes whose code is not part of the core library
//                     (Camera, GUILayer, MeshRenderer, AudioSource, the colliders, ...): an object
//                     that reports the class ID, so the component rules see the real class.
//   TransformFixture - installs the Transform's hierarchy access for the test and restores the
//                     object-model tests' own afterwards.
//
// The test class is registered by a global test environment before the object model starts.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

namespace TransformTest
{
    const int kTraceComponentClassID = 213;

    inline std::vector<std::string>& Trace()
    {
        static std::vector<std::string> trace;
        return trace;
    }

    class TraceComponent : public Component
    {
    public:
        explicit TraceComponent(MemLabelId label) : Component(label) {}
        ~TraceComponent() override
        {
            Trace().push_back("delete " + tag);
        }
        int GetClassID() const override { return kTraceComponentClassID; }
        static int GetClassIDStatic() { return kTraceComponentClassID; }
        static const char* GetClassStringStatic() { return "TraceComponent"; }

        void Deactivate(DeactivateOperation operation) override
        {
            Trace().push_back("deactivate " + tag + " " + std::to_string((int)operation));
            if (onDeactivate)
                onDeactivate(*this);
        }
        void WillDestroyComponent() override
        {
            Trace().push_back("willdestroy " + tag);
            if (onWillDestroy)
                onWillDestroy(*this);
        }
        void AwakeAfterLoad(AwakeFromLoadMode mode) override
        {
            Component::AwakeAfterLoad(mode);
            ++awakeCount;
        }

        void TransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
        void TransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }
        void TransferRemap(PPtrRemapTransfer& transfer) override { Transfer(transfer); }
        void TransferTypeTree(TypeTreeTransfer& transfer) override { (void)transfer; }

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Component::Transfer(transfer);
            transfer.Transfer(value, "m_Value");
            transfer.Transfer(target, "m_Target");
            if constexpr (!TransferFunction::IsRemapPPtrTransfer())
                transfer.Transfer(tag, "m_Tag");
        }

        std::string tag;
        SInt32 value = 0;
        PPtr<Object> target;
        int awakeCount = 0;
        std::vector<int> masks;
        std::function<void(TraceComponent&)> onDeactivate;
        std::function<void(TraceComponent&)> onWillDestroy;
    };

    inline Object* CreateTraceComponent(MemLabelId label, ObjectCreationMode)
    {
        return NewObjectWithLabel<TraceComponent>(label);
    }

    inline void RecordTransformChanged(Object* receiver, int, MessagePayload& data)
    {
        static_cast<TraceComponent*>(receiver)->masks.push_back(data.GetInt());
    }

    inline void RegisterTraceComponentClass()
    {
        RegisterClass(kTraceComponentClassID, ClassID(Component), "TraceComponent", (int)sizeof(TraceComponent),
            &CreateTraceComponent, false);
    }

    inline void InitializeTraceComponentClass()
    {
        RegisterMessageHandler(kTraceComponentClassID, kTransformChanged, &RecordTransformChanged, kMessageKindInt);
    }

    // Stand-in for an engine class built in another library: reports the class's ID.
    class StandInComponent : public Component
    {
    public:
        StandInComponent(MemLabelId label, int classID) : Component(label), m_ClassID(classID) {}
        int GetClassID() const override { return m_ClassID; }

    private:
        int m_ClassID;
    };

    template<int ID>
    Object* CreateStandIn(MemLabelId label, ObjectCreationMode)
    {
        return NewObjectWithLabel<StandInComponent>(label, ID);
    }

    // Gives a factory-less class record the stand-in factory, or takes it away again.
    template<int ID>
    void SetStandInFactory(bool installed)
    {
        ClassRecord* record = const_cast<ClassRecord*>(ClassIDToClassRecord(ID));
        if (record == nullptr || record->isAbstract)
            return;
        if (installed && record->factory == nullptr)
            record->factory = &CreateStandIn<ID>;
        else if (!installed && record->factory == &CreateStandIn<ID>)
            record->factory = nullptr;
    }

    inline void SetStandInFactories(bool installed)
    {
        SetStandInFactory<ClassID(Camera)>(installed);
        SetStandInFactory<ClassID(GUILayer)>(installed);
        SetStandInFactory<ClassID(MeshRenderer)>(installed);
        SetStandInFactory<ClassID(AudioSource)>(installed);
        SetStandInFactory<ClassID(Rigidbody)>(installed);
        SetStandInFactory<ClassID(BoxCollider)>(installed);
    }

    // Registers the test class before the object model starts (once per test program).
    class Environment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            RegisterClassCallbacks(kTraceComponentClassID, &RegisterTraceComponentClass,
                &InitializeTraceComponentClass, nullptr, nullptr);
            ObjectModelTest::EnsureObjectModel();
        }
    };

    class TransformFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ObjectModelTest::EnsureObjectModel();
            m_PreviousAccess = GetTransformHierarchyAccess();
            SetTransformHierarchyAccess(&Transform::GetHierarchyAccess());
            SetStandInFactories(true);
            Trace().clear();
        }
        void TearDown() override
        {
            for (size_t i = m_Owned.size(); i-- > 0;)
                if (Object* object = Object::IDToPointerNoLock(m_Owned[i]))
                    DestroyTree(object);
            SetStandInFactories(false);
            SetTransformHierarchyAccess(m_PreviousAccess);
        }

        // A game object with a Transform under parent (null: a root), destroyed at tear-down.
        Transform* Node(const char* name, Transform* parent = nullptr)
        {
            GameObject* gameObject = ObjectModelTest::MakeGameObject(name);
            Transform* transform = ProduceObject<Transform>();
            transform->Reset();
            gameObject->AddComponentEntry(*transform);
            transform->Reset();
            if (parent != nullptr)
                transform->SetParent(parent, 0);
            else
                m_Owned.push_back(gameObject->GetInstanceID());
            return transform;
        }

        void Own(Object* object) { m_Owned.push_back(object->GetInstanceID()); }

        static void DestroyTree(Object* object)
        {
            GameObject* gameObject = DynamicCastByClassID<GameObject>(object);
            if (gameObject == nullptr)
            {
                DestroySingleObject(object);
                return;
            }
            if (Transform* transform = gameObject->QueryComponent<Transform>())
            {
                transform->RemoveFromParent();
                while (transform->GetChildrenCount() > 0)
                {
                    Transform* child = transform->GetChild(transform->GetChildrenCount() - 1);
                    transform->GetChildrenInternal().pop_back();
                    if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                    {
                        child->SetParentInternal(nullptr);
                        DestroyTree(child->GetGameObjectPtr());
                    }
                }
            }
            std::vector<Component*> components;
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                if (Component* component = gameObject->GetComponentPtrAtIndex(i))
                    components.push_back(component);
            gameObject->NotifyWillDestroy();
            for (Component* component : components)
                DestroySingleObject(component);
            DestroySingleObject(gameObject);
        }

    private:
        const TransformHierarchyAccess* m_PreviousAccess = nullptr;
        std::vector<SInt32> m_Owned;
    };
}
