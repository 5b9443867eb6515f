#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"

GameManager::~GameManager()
{
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (context.m_Managers[slot] == this)
            SetManagerInContext(slot, nullptr);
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
