#pragma once

// Game managers: the engine's singleton services (time, input, tags, physics, audio, quality,
// the scripting manager, scene settings, ...). Project-wide managers derive from
// GlobalGameManager and are read from the global managers file at start-up; per-scene managers
// derive from LevelGameManager and come with each scene. Every manager sits in a slot of the
// manager context (ManagerContext.h). GameManager also declares the hooks through which the
// player loop drives managers of other subsystems (physics, networking).

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

class Ray;

class GameManager : public Object
{
    DECLARE_OBJECT_CLASS(GameManager, Object)
public:
    // Joins the list of game managers in existence (on whichever thread makes it).
    explicit GameManager(MemLabelId label);
    // Clears every manager-context slot that points at this manager and leaves the list.
    ~GameManager() override;

    // The live game managers, those registered under their instance ID, in no particular order:
    // the managers are found without a walk over every live object. Main thread.
    static void FindLiveManagers(std::vector<GameManager*>& out);

    // Player-loop hooks, after the Object operations in this order.
    virtual void BeginFixedSteps() {}
    virtual void SimulateClothScenes() {}
    virtual void FixedUpdate() {}
    virtual void InterpolateBodies() {}
    virtual void ResetSceneIfEmpty() {}
    virtual bool RaycastAny(const Ray& ray, float distance, int layerMask)
    {
        (void)ray;
        (void)distance;
        (void)layerMask;
        return false;
    }
    virtual void SimulateZeroTime() {}
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}

    // Abstract: the factory produces nothing.
    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    // Every game manager made and not yet destroyed, registered or not; linked under a lock,
    // since a loading thread makes the managers it reads.
    GameManager* m_PreviousMade = nullptr;
    GameManager* m_NextMade = nullptr;
};

class LevelGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(LevelGameManager, GameManager)
public:
    explicit LevelGameManager(MemLabelId label) : GameManager(label) {}

    // The registered name of the object's class.
    const char* GetName() const override;
    // A node "Base" of type "LevelGameManager" with no children.
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The base part that concrete managers transfer first: no fields.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
};

class GlobalGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager)
public:
    explicit GlobalGameManager(MemLabelId label) : GameManager(label) {}

    const char* GetName() const override;
    // A node "Base" of type "GlobalGameManager" with no children.
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
};

// The game manager in a manager-context slot, or null when the slot is empty or holds an object
// that is not a game manager.
GameManager* GetGameManagerInSlot(int slot);

void RegisterClass_GameManager();
void RegisterClass_LevelGameManager();
