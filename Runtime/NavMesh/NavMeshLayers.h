#pragma once
// The project's 32 navigation area layers: a name, a traversal cost per unit of distance and the
// edit bits that only choose the type tree's meta flags. A global manager (context slot 16), read
// from the global managers file; agents copy the costs into their filters when they join the crowd.
// Main thread only.

#include <string>

#include "Runtime/BaseClasses/GameManager.h"

struct NavMeshLayerData
{
    std::string name;
    float cost;
    SInt32 editType;  // bit 0: the name may be edited, bit 1: the cost may be edited
};

class NavMeshLayers : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshLayers, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kLayerCount = 32, kBuiltinLayerCount = 3 };

    explicit NavMeshLayers(MemLabelId label);
    void Reset() override;
    bool HasNoObjectReferences() const override { return true; }

    // The cost of layer index; outside 0..31 logs "Index out of bounds" and gives 0.
    float GetLayerCost(int index) const;
    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }
    void SetLayerCost(int index, float cost)
    {
        if (index >= 0 && index < kLayerCount)
            m_Layers[index].cost = cost;
    }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

void RegisterClass_NavMeshLayers();
