#pragma once
// The level-of-detail group manager: one per process (created by LODGroup's class initialiser,
// destroyed by its cleanup). Before each cull it selects, for every registered group, the level
// (or the pair of levels while cross-fading) the camera sees; culling then keeps a renderer of a
// group only when its level bits meet the group's active mask, one byte test per node.
//
// Groups live in three parallel flat arrays indexed by the group's manager index: the active mask
// bytes culling reads, the fades, and the records the selection walks. Index 0 is reserved and
// never selected (its mask stays 0): disabled groups park their renderers there. Removal moves the
// last group into the freed slot (constant time) and tells the moved group its new index, which
// rewrites its renderers' scene nodes at once. A map from group to slot, keeping indices stable,
// lost: culling would pay a lookup per node instead of an array index.
//
// The quality settings push the LOD bias and the maximum level. Main thread only; nothing locked.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class LODGroup;
struct CullingParameters;

enum { kMaximumLODLevels = 8 };

// 64 bytes: what the selection reads of one group.
struct LODGroupRecord
{
    Vector3f worldReferencePoint;
    float maxDistanceSqr;
    // Distance thresholds (world size / screen-relative height) per level.
    float distances[kMaximumLODLevels];
    std::int32_t lodCount;
    float fadeDistance;
    LODGroup* owner;
};

class LODGroupManager
{
public:
    LODGroupManager();

    // Appends the group (its index becomes the arrays' length) and fills its record.
    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // Moves the last group into the group's slot; the group's index becomes -1.
    void RemoveLODGroup(LODGroup& group);
    void UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupReferencePoint(int index, const Vector3f& worldReferencePoint);

    // Runs the selection for every group and answers the active-mask array (index 0 is 0).
    const std::uint8_t* CalculateLODMasks(const CullingParameters& parameters);
    // The fade of a visible renderer with the level mask in the group (0.999 when fully in).
    float GetLODFade(int groupIndex, std::uint32_t rendererLODMask) const;

    float GetLODBias() const { return m_LODBias; }
    // A bias that is not a positive finite number is refused with a warning (it would divide by
    // zero or flip the selection); the previous bias stays.
    void SetLODBias(float bias);
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int level) { m_MaximumLOD = level; }

    // Slots including the reserved 0.
    int GetSlotCount() const { return int(m_Records.size()); }
    const LODGroupRecord& GetRecord(int index) const { return m_Records[std::size_t(index)]; }
    const std::uint8_t* GetActiveMasks() const { return m_ActiveMasks.data(); }
    float GetFade(int index) const { return m_Fades[std::size_t(index)]; }

private:
    dynamic_array<std::uint8_t> m_ActiveMasks;
    dynamic_array<float> m_Fades;
    dynamic_array<LODGroupRecord> m_Records;
    float m_LODBias;
    std::int32_t m_MaximumLOD;
};

// The process's manager, made and destroyed by LODGroup's class callbacks.
void CreateLODGroupManager();
void DestroyLODGroupManager();

// The fade of a fully visible level.
const float kLODFadeFullyVisible = 0.999f;

LODGroupManager* GetLODGroupManager();
void LODGroupManagerSetLODBias(LODGroupManager& manager, float bias);
void LODGroupManagerSetMaximumLOD(LODGroupManager& manager, int maximumLOD);
