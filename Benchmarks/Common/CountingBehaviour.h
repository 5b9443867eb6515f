#pragma once
// The native behaviour the player-loop figures are measured with: registered for an Update pass
// (the player's BehaviourManager, or a manager of the benchmark's own that runs only natives), its
// Update increments a field.

#include "Runtime/BaseClasses/Behaviour.h"

class CountingBehaviour : public Behaviour
{
public:
    explicit CountingBehaviour(MemLabelId label, BaseBehaviourManager* manager = nullptr)
        : Behaviour(label), m_Manager(manager), m_Node(this) {}
    // Answers as a plain behaviour: the script component's class ID belongs to scripts.
    int GetClassID() const override { return ClassID(Behaviour); }
    void Update() override { ++count; }
    void AddToManager() override { (m_Manager ? *m_Manager : GetBehaviourManager()).AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { m_Node.RemoveFromList(); }

    int count = 0;

private:
    BaseBehaviourManager* m_Manager;
    BehaviourListNode m_Node;
};
