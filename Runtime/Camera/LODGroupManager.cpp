/*
 * Picks the visible detail level of every registered group for one camera and the fade between
 * neighbouring levels. Masks, fades and records are three parallel arrays sharing one index, so
 * additions and removals must touch all of them. Groups supply world size and reference point,
 * from which each record's switch distances are derived once; CalculateLODMasks then compares the
 * camera with those distances, and GetLODFade reads the masks and fades it left behind.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/QualitySettings.h"

#include <cmath>
#include <cstdio>

namespace
{
    LODGroupManager* gLODGroupManager = nullptr;
}

LODGroupManager::LODGroupManager()
    : m_ActiveMasks(kMemRenderer), m_Fades(kMemRenderer), m_Records(kMemRenderer), m_LODBias(1.0f), m_MaximumLOD(0)
{
    // Slot 0 is never selected: disabled groups park their renderers there.
    m_ActiveMasks.push_back(0);
    m_Fades.push_back(0.0f);
    LODGroupRecord none = {};
    m_Records.push_back(none);
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    // The new slot is the current size, so the first group gets index 1. Its mask stays 0,
    // selecting no level, until the next CalculateLODMasks.
    const int index = int(m_Records.size());
    m_ActiveMasks.push_back(0);
    m_Fades.push_back(0.0f);
    LODGroupRecord record = {};
    m_Records.push_back(record);
    group.SetLODGroupIndex(index);
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
}

// Keeps the arrays dense by moving the last slot into the gap. With slots 0 to 3, removing group 1
// copies slot 3 to slot 1 and tells its owner the new index. Slot 0 and unregistered groups are
// refused by the range check.
void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetLODGroupIndex();
    const int last = int(m_Records.size()) - 1;
    if (index <= 0 || index > last)
        return;
    m_ActiveMasks[std::size_t(index)] = m_ActiveMasks[std::size_t(last)];
    m_Fades[std::size_t(index)] = m_Fades[std::size_t(last)];
    m_Records[std::size_t(index)] = m_Records[std::size_t(last)];
    m_ActiveMasks.resize_uninitialized(std::size_t(last));
    m_Fades.resize_uninitialized(std::size_t(last));
    m_Records.resize_uninitialized(std::size_t(last));
    if (index != last)
        m_Records[std::size_t(index)].owner->SetLODGroupIndex(index);
    group.SetLODGroupIndex(-1);
}

void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint,
    float worldSize)
{
    LODGroupRecord& record = m_Records[std::size_t(index)];
    const std::vector<LODGroup::LOD>& lods = group.GetLODs();
    record.worldReferencePoint = worldReferencePoint;
    record.owner = &group;
    record.lodCount = int(lods.size() < std::size_t(kMaximumLODLevels) ? lods.size() : std::size_t(kMaximumLODLevels));
    float largest = 0.0f;
    for (int i = 0; i < kMaximumLODLevels; ++i)
    {
        // The scaled distance at which the level ends: the smaller the height, the farther it
        // lasts. A world size of 2 with height 0.5 gives 4, with height 0.1 gives 20.
        record.distances[i] = i < record.lodCount ? worldSize / lods[std::size_t(i)].screenRelativeHeight : 0.0f;
        // Takes the largest over all levels because the heights need not be in descending order;
        // its square is the early rejection limit for the whole group.
        if (i < record.lodCount && (i == 0 || record.distances[i] > largest))
            largest = record.distances[i];
    }
    record.maxDistanceSqr = record.lodCount > 0 ? largest * largest : 0.0f;
    const float transition = group.GetScreenRelativeTransitionHeight();
    if (transition > 0.00001f && record.lodCount > 0)
    {
        const float firstHeight = lods[0].screenRelativeHeight;
        // The width of the fade zone, measured from the first level and used for every level. With
        // size 1, first height 0.5 and transition 0.1 it is 1 / 0.4 - 1 / 0.5 = 0.5.
        record.fadeDistance = worldSize / (firstHeight - transition) - worldSize / firstHeight;
    }
    else
        record.fadeDistance = 0.0f;
}

void LODGroupManager::UpdateLODGroupReferencePoint(int index, const Vector3f& worldReferencePoint)
{
    if (index > 0 && index < int(m_Records.size()))
        m_Records[std::size_t(index)].worldReferencePoint = worldReferencePoint;
}

// Returns a pointer into the mask array, indexed by group. Adding a group may move that array, so
// use the result before groups change.
const std::uint8_t* LODGroupManager::CalculateLODMasks(const CullingParameters& parameters)
{
    // The view's height at distance 1, or its whole height when orthographic. A field of view of
    // 90 degrees gives 2 * tan(45 degrees) = 2.
    float sizeFactor = parameters.isOrthographic
        ? 2.0f * parameters.lodOrthoSize
        : 2.0f * std::tan(parameters.lodFieldOfView / 360.0f * 2.0f * 3.14159265358979f * 0.5f);
    // A bias of 2 halves the factor, so each level lasts twice as far.
    sizeFactor /= m_LODBias;
    const float sizeFactorSqr = sizeFactor * sizeFactor;
    const int first = m_MaximumLOD < 0 ? 0 : m_MaximumLOD;
    // Levels finer than the maximum are skipped by starting later. Shifting by 32 or more is
    // undefined, hence the zero; the level loops do not run for such a start.
    const std::uint32_t firstBit = first < 32 ? 1u << first : 0u;

    const int count = int(m_Records.size());
    for (int g = 1; g < count; ++g)
    {
        const LODGroupRecord& record = m_Records[std::size_t(g)];
        std::uint32_t mask = 0;
        float fade = 0.0f;
        float remaining = 0.0f;
        int selected = -1;
        std::uint32_t bit = firstBit;
        if (parameters.isOrthographic)
        {
            // Without perspective the distance plays no part, so the view height itself is
            // compared with the switch distances.
            for (int i = first; i < record.lodCount; ++i, bit <<= 1)
                if (sizeFactor < record.distances[i])
                {
                    selected = i;
                    remaining = record.distances[i] - sizeFactor;
                    break;
                }
        }
        else
        {
            // Works with squares to avoid a square root per group; one is taken only once a level
            // has been selected.
            const float distanceSqr = SqrMagnitude(record.worldReferencePoint - parameters.lodCameraPosition) * sizeFactorSqr;
            // Beyond the farthest switch distance nothing is selected and the mask stays 0, so the
            // group is culled.
            if (!(distanceSqr > record.maxDistanceSqr))
            {
                for (int i = first; i < record.lodCount; ++i, bit <<= 1)
                    if (distanceSqr < record.distances[i] * record.distances[i])
                    {
                        selected = i;
                        remaining = record.distances[i] - std::sqrt(distanceSqr);
                        break;
                    }
            }
        }
        if (selected >= 0)
        {
            if (record.fadeDistance != 0.0f && remaining < record.fadeDistance)
            {
                // Near the end of a level the next one is drawn too. With 0.25 remaining of a fade
                // distance of 0.5, level 2 gives mask 4 | 8 = 12 and fade 0.5.
                mask = bit | (bit << 1);
                fade = remaining / record.fadeDistance;
            }
            else
            {
                mask = bit;
                fade = 1.0f;
            }
        }
        // Masks are bytes: the "next" level of level 7 falls off.
        m_ActiveMasks[std::size_t(g)] = std::uint8_t(mask & 0xFFu);
        m_Fades[std::size_t(g)] = fade;
    }
    return m_ActiveMasks.data();
}

float LODGroupManager::GetLODFade(int groupIndex, std::uint32_t rendererLODMask) const
{
    if (rendererLODMask == 0 || groupIndex < 0 || groupIndex >= int(m_ActiveMasks.size()))
        return kLODFadeFullyVisible;
    const std::uint32_t active = m_ActiveMasks[std::size_t(groupIndex)];
    // A renderer in every active level needs no fade, and with no active level the test also
    // holds. With levels 1 and 2 active (mask 6) and fade 0.25, a renderer in level 1 gets 0.25,
    // one in level 2 gets 0.75, and one in both is fully visible.
    if ((active & rendererLODMask) == active)
        return kLODFadeFullyVisible;
    // The primary level is the lower of the (at most two, adjacent) active bits.
    const std::uint32_t primary = active & (~active + 1u);
    const float fade = m_Fades[std::size_t(groupIndex)];
    const float value = (primary & rendererLODMask) != 0 ? fade : 1.0f - fade;
    if (value < 0.0f)
        return 0.0f;
    return value < kLODFadeFullyVisible ? value : kLODFadeFullyVisible;
}

void LODGroupManager::SetLODBias(float bias)
{
    // The bias is a divisor in CalculateLODMasks. The negated comparison also refuses NaN, which
    // fails every comparison.
    if (!(bias > 0.0f) || !std::isfinite(bias))
    {
        char message[160];
        std::snprintf(message, sizeof(message), "LOD bias %g refused: it must be a positive finite number (the bias stays %g)",
            double(bias), double(m_LODBias));
        WarningString(message);
        return;
    }
    m_LODBias = bias;
}

void CreateLODGroupManager()
{
    if (gLODGroupManager == nullptr)
        gLODGroupManager = ORVEL_NEW(LODGroupManager, kMemRenderer)();
}

void DestroyLODGroupManager()
{
    if (gLODGroupManager != nullptr)
        ORVEL_DELETE(gLODGroupManager, kMemRenderer);
    // Cleared so that GetLODGroupManager returns null afterwards, which its callers check for.
    gLODGroupManager = nullptr;
}

LODGroupManager* GetLODGroupManager()
{
    return gLODGroupManager;
}

void LODGroupManagerSetLODBias(LODGroupManager& manager, float bias)
{
    manager.SetLODBias(bias);
}

void LODGroupManagerSetMaximumLOD(LODGroupManager& manager, int maximumLOD)
{
    manager.SetMaximumLOD(maximumLOD);
}

namespace
{
    // The quality level sets the manager's bias and maximum level, while a manager exists.
    const QualityLODTargets kQualityTargets = {
        [](float bias) {
            // The manager is looked up on each call, since it can be created or destroyed after
            // these callbacks are registered.
            if (LODGroupManager* manager = GetLODGroupManager())
                LODGroupManagerSetLODBias(*manager, bias);
        },
        [](int level) {
            if (LODGroupManager* manager = GetLODGroupManager())
                LODGroupManagerSetMaximumLOD(*manager, level);
        },
    };
    const bool gLODGroupManagerQualityTargetsRegistered = RegisterQualityLODTargets(&kQualityTargets);
}
