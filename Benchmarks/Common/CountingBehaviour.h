#pragma once
// The native behaviour the player-loop figures are measured with: registered for the Update
// pass, its Update increments a field.

#include "Runtime/BaseClasses/Behaviour.h"

class CountingBehaviour : public Behaviour
{
public:
    explicit CountingBehaviour(MemLabelId label) : Behaviour(label), m_Node(this) {}
    // Answers as a plain behaviour: the script component's class ID belongs to scripts.
    int GetClassID() const override { return ClassID(Behaviour); }
    void Update() override { ++count; }
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { m_Node.RemoveFromList(); }

    int count = 0;

private:
    BehaviourListNode m_Node;
};
