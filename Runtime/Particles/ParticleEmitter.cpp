#include "Runtime/Particles/ParticleEmitter.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

// The older emitter family keeps its emitters in one list. None of its classes is registered in
// this engine, so no emitter can be made or loaded and the list stays empty; the frame still
// visits it in order, reading the next entry before each update so that an emitter may leave
// the list while it updates.
namespace
{
    struct EmitterListNode
    {
        EmitterListNode* next = this;
        EmitterListNode* previous = this;
        void (*update)(EmitterListNode& emitter, float dt) = nullptr;
    };
    EmitterListNode gEmitters;
}

extern "C" void ParticleEmitterUpdateAll()
{
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (!(dt >= 0.0001f))
        return;
    for (EmitterListNode* node = gEmitters.next; node != &gEmitters;)
    {
        EmitterListNode* next = node->next;
        if (node->update != nullptr)
            node->update(*node, dt);
        node = next;
    }
}
