#pragma once

// A behaviour for tests that writes "<pass> <name>" into the object-model journal from each of
// its three update operations, can act from inside them, joins the three behaviour managers with
// its own queue key and counts its registrations.

#include <functional>
#include <string>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

namespace BehaviourTestSupport
{
    class RecordingBehaviour : public Behaviour
    {
    public:
        RecordingBehaviour(MemLabelId label, const char* name, int queueKey)
            : Behaviour(label), m_Name(name), m_QueueKey(queueKey),
              m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this)
        {
        }

        // Stands for a script behaviour.
        int GetClassID() const override { return ClassID(MonoBehaviour); }

        void Update() override { Record("update", onUpdate); }
        void FixedUpdate() override { Record("fixed", onFixedUpdate); }
        void LateUpdate() override { Record("late", onLateUpdate); }

        void AddToManager() override
        {
            ++addCount;
            GetBehaviourManager().AddBehaviour(m_UpdateNode, m_QueueKey);
            GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, m_QueueKey);
            GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, m_QueueKey);
        }
        void RemoveFromManager() override
        {
            ++removeCount;
            m_UpdateNode.RemoveFromList();
            m_FixedUpdateNode.RemoveFromList();
            m_LateUpdateNode.RemoveFromList();
        }

        bool IsInUpdateList() const { return m_UpdateNode.IsInList(); }
        BehaviourListNode& UpdateNode() { return m_UpdateNode; }
        void SetQueueKey(int key) { m_QueueKey = key; }

        std::function<void(RecordingBehaviour&)> onUpdate;
        std::function<void(RecordingBehaviour&)> onFixedUpdate;
        std::function<void(RecordingBehaviour&)> onLateUpdate;
        int addCount = 0;
        int removeCount = 0;

    private:
        void Record(const char* pass, const std::function<void(RecordingBehaviour&)>& action)
        {
            ObjectModelTest::Journal().push_back(std::string(pass) + " " + m_Name);
            if (action)
                action(*this);
        }

        std::string m_Name;
        int m_QueueKey;
        BehaviourListNode m_UpdateNode;
        BehaviourListNode m_FixedUpdateNode;
        BehaviourListNode m_LateUpdateNode;
    };

    // Made like an engine component and entered in the game object's list (not yet woken).
    inline RecordingBehaviour* AddRecordingBehaviour(GameObject& gameObject, const char* name, int queueKey = 0)
    {
        RecordingBehaviour* behaviour = NewObjectWithLabel<RecordingBehaviour>(kMemBaseObject, name, queueKey);
        AllocateAndRegisterInstanceID(behaviour);
        gameObject.AddComponentEntry(*behaviour);
        return behaviour;
    }

    // Attached to an active game object, so it registers at once (registration order = call order).
    inline RecordingBehaviour* AttachRecordingBehaviour(GameObject& gameObject, const char* name, int queueKey = 0)
    {
        RecordingBehaviour* behaviour = NewObjectWithLabel<RecordingBehaviour>(kMemBaseObject, name, queueKey);
        AllocateAndRegisterInstanceID(behaviour);
        gameObject.AttachComponent(*behaviour);
        return behaviour;
    }
}
