/*
 * Tracks game managers from construction to destruction and registers their base classes. The
 * constructor links each manager into a doubly linked list under a mutex, and the destructor takes
 * it out of the context slots and then out of the list. FindLiveManagers walks that list and keeps
 * the managers that the instance-ID map also knows, while GetGameManagerInSlot goes through the
 * manager context instead.
 */
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"

#include <mutex>

namespace
{
    std::mutex gMadeManagersMutex;
    GameManager* gFirstMadeManager = nullptr;
}

GameManager::GameManager(MemLabelId label)
    : Object(label)
{
    // New managers go to the front, so making A, B, C gives the list C, B, A. The front manager is
    // the one whose m_PreviousMade is null, and the destructor relies on that.
    std::lock_guard<std::mutex> lock(gMadeManagersMutex);
    m_NextMade = gFirstMadeManager;
    if (gFirstMadeManager != nullptr)
        gFirstMadeManager->m_PreviousMade = this;
    gFirstMadeManager = this;
}

GameManager::~GameManager()
{
    ManagerContext& context = GetManagerContext();
    // The scan goes on after a match, because one manager may fill several slots. It runs before
    // the list lock is taken, so SetManagerInContext is not called with the mutex held.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (context.m_Managers[slot] == this)
            SetManagerInContext(slot, nullptr);

    std::lock_guard<std::mutex> lock(gMadeManagersMutex);
    // In the list C, B, A, destroying B joins C and A, while destroying C has no previous manager
    // to update and makes B the first.
    if (m_PreviousMade != nullptr)
        m_PreviousMade->m_NextMade = m_NextMade;
    else
        gFirstMadeManager = m_NextMade;
    if (m_NextMade != nullptr)
        m_NextMade->m_PreviousMade = m_PreviousMade;
}

void GameManager::FindLiveManagers(std::vector<GameManager*>& out)
{
    out.clear();
    // The lock is held for the whole walk. A manager being destroyed on another thread has to wait
    // for it in its destructor, so its links stay readable until the walk is over.
    std::lock_guard<std::mutex> lock(gMadeManagersMutex);
    // A manager read by the loading thread lives once the main thread has registered it; one
    // being destroyed has left the instance-ID map already, and one without an ID is in no map.
    for (GameManager* manager = gFirstMadeManager; manager != nullptr; manager = manager->m_NextMade)
        if (Object::IDToPointerNoLock(manager->GetInstanceID()) == manager)
            out.push_back(manager);
}

GameManager* GetGameManagerInSlot(int slot)
{
    Object* manager = GetManagerFromContext(slot);
    // The class is asked of the object itself: a manager made by code has no cached class ID.
    if (manager == nullptr || !IsDerivedFrom(manager->GetClassID(), ClassID(GameManager)))
        return nullptr;
    return static_cast<GameManager*>(manager);
}

Object* GameManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)label;
    (void)mode;
    return nullptr;
}

void GameManager::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(GameManager), sizeof(GameManager), &GameManager::CreateInstance);
}

const char* LevelGameManager::GetName() const
{
    return ClassIDToString(GetClassID());
}

void LevelGameManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", "LevelGameManager", reinterpret_cast<char*>(this), 0);
    transfer.EndTransfer();
}

Object* LevelGameManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)label;
    (void)mode;
    return nullptr;
}

void LevelGameManager::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(LevelGameManager), sizeof(LevelGameManager), &LevelGameManager::CreateInstance);
}

const char* GlobalGameManager::GetName() const
{
    return ClassIDToString(GetClassID());
}

void GlobalGameManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", "GlobalGameManager", reinterpret_cast<char*>(this), 0);
    transfer.EndTransfer();
}

Object* GlobalGameManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)label;
    (void)mode;
    return nullptr;
}

void GlobalGameManager::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(GlobalGameManager), sizeof(GlobalGameManager), &GlobalGameManager::CreateInstance);
}

void RegisterClass_GameManager()
{
    RegisterClassCallbacks(ClassID(GameManager), &GameManager::RegisterClassRecord, nullptr, nullptr, nullptr);
}

void RegisterClass_LevelGameManager()
{
    RegisterClassCallbacks(ClassID(LevelGameManager), &LevelGameManager::RegisterClassRecord, nullptr, nullptr, nullptr);
}
