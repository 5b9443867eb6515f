/*
 * Holds a fixed table of navigation layers, with a name, a cost and edit rights for each, as a
 * global manager. The constructor fills in neutral entries, Reset adds the built-in ones, and
 * Transfer passes the table through serialization, where the edit rights become read-only flags in
 * the type tree.
 */
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cstdio>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

NavMeshLayers::NavMeshLayers(MemLabelId label) : GlobalGameManager(label)
{
    for (int i = 0; i < kLayerCount; ++i)
    {
        m_Layers[i].name.clear();
        m_Layers[i].cost = 1.0f;
        // Two bits: 1 lets the name be edited and 2 the cost, so 3 opens both.
        m_Layers[i].editType = 3;
    }
}

void NavMeshLayers::Reset()
{
    Super::Reset();
    for (int i = 0; i < kLayerCount; ++i)
    {
        m_Layers[i].name.clear();
        m_Layers[i].cost = 1.0f;
        m_Layers[i].editType = 3;
    }
    // The first three layers have fixed names. Default and Jump keep an editable cost (2), while
    // Not Walkable locks both fields (0).
    m_Layers[0].name = "Default";
    m_Layers[0].editType = 2;
    m_Layers[1].name = "Not Walkable";
    m_Layers[1].editType = 0;
    m_Layers[2].name = "Jump";
    m_Layers[2].cost = 2.0f;
    m_Layers[2].editType = 2;
}

float NavMeshLayers::GetLayerCost(int index) const
{
    // A bad index is logged and costs 0, which is lower than the default cost of 1.
    if (index < 0 || index >= kLayerCount)
    {
        LogMessage("Index out of bounds", 0, "", __LINE__, LogModeError);
        return 0.0f;
    }
    return m_Layers[index].cost;
}

template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The layers hold no object references, so a remapping pass has nothing to visit beyond the
    // base class.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        for (int i = 0; i < kLayerCount; ++i)
        {
            NavMeshLayerData& layer = m_Layers[i];
            if constexpr (TransferFunction::IsTypeTreeTransfer())
            {
                char fieldName[32];
                // User layers count from 0 again after the built-in ones, so index
                // kBuiltinLayerCount becomes "User Layer 0".
                if (i < kBuiltinLayerCount)
                    std::snprintf(fieldName, sizeof(fieldName), "Built-in Layer %d", i);
                else
                    std::snprintf(fieldName, sizeof(fieldName), "User Layer %d", i - kBuiltinLayerCount);
                transfer.BeginTransfer(fieldName, "NavMeshLayerData", reinterpret_cast<char*>(&layer), 0);
                transfer.Transfer(layer.name, "name", (layer.editType & 1) ? 0u : (UInt32)kReadOnlyField);
                transfer.Align();
                transfer.TransferWithTypeString(layer.cost, "cost", "float",
                    (layer.editType & 2) ? 0u : (UInt32)kReadOnlyField);
                transfer.TransferWithTypeString(layer.editType, "editType", "int",
                    (UInt32)(kReadOnlyField | kHiddenField));
                transfer.EndTransfer();
            }
            else
            {
                // Field order and alignment must match the type tree branch above, which describes
                // this same data.
                transfer.Transfer(layer.name, "name");
                transfer.Align();
                transfer.Transfer(layer.cost, "cost");
                transfer.Transfer(layer.editType, "editType");
            }
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)

Object* NavMeshLayers::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<NavMeshLayers>(label);
}

void NavMeshLayers::RegisterClassRecord()
{
    // Registers the base class first if its record is absent; the test avoids doing so twice when
    // another class already has.
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(NavMeshLayers), sizeof(NavMeshLayers), &NavMeshLayers::CreateInstance);
}

void RegisterClass_NavMeshLayers()
{
    RegisterClassCallbacks(ClassID(NavMeshLayers), &NavMeshLayers::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(NavMeshLayers);
