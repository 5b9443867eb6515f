#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cstring>
#include <utility>

#include "External/Umbra/Umbra.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"

SceneSettings::SceneSettings(MemLabelId label)
    : LevelGameManager(label), m_OcclusionData(nullptr), m_QueryMode(1), m_PVSObjectsArray(kMemRenderer),
      m_PVSPortalsArray(kMemRenderer)
{
}

SceneSettings::~SceneSettings()
{
    SetOcclusionData(nullptr);
}

void SceneSettings::SetOcclusionData(Umbra::OcclusionData* data)
{
    if (data == m_OcclusionData)
        return;
    // The scene must forget data it still maps before the data goes.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RequestOcclusionSetup();
    Umbra::FreeOcclusionData(m_OcclusionData);
    m_OcclusionData = data;
}

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    if constexpr (TransferFunction::IsWriting())
    {
        if (m_OcclusionData != nullptr && m_OcclusionData->GetBytes() != nullptr)
            bytes.assign(m_OcclusionData->GetBytes(), m_OcclusionData->GetBytes() + m_OcclusionData->GetSize());
    }
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Invalid or empty bytes leave no data: the level culls by frustum only.
        Umbra::OcclusionData* loaded = bytes.empty() ? nullptr : Umbra::LoadOcclusionData(bytes.data(), bytes.size());
        Umbra::FreeOcclusionData(m_OcclusionData);
        m_OcclusionData = loaded;
    }
    transfer.Transfer(m_QueryMode, "m_QueryMode");
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

void SceneSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RequestOcclusionSetup();
}

Object* SceneSettings::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<SceneSettings>(label);
}

void SceneSettings::RegisterClassRecord()
{
    if (ClassIDToClassRecord(ClassID(LevelGameManager)) == nullptr)
        LevelGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(SceneSettings), int(sizeof(SceneSettings)), &SceneSettings::CreateInstance);
}

void SceneSettings::InitializeClass()
{
    CreateRendererScene();
}

void SceneSettings::CleanupClass()
{
    DestroyRendererScene();
}

void RegisterClass_SceneSettings()
{
    RegisterClassCallbacks(ClassID(SceneSettings), &SceneSettings::RegisterClassRecord, &SceneSettings::InitializeClass,
        nullptr, &SceneSettings::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(SceneSettings);

// --- The renderer scene's occlusion mapping --------------------------------------------------------

void RendererScene::RequestOcclusionSetup()
{
    CleanupOcclusionData();
    m_OcclusionSetupRequested = true;
}

void RendererScene::SetupOcclusionDataIfDirty()
{
    if (!m_OcclusionSetupRequested)
        return;
    m_OcclusionSetupRequested = false;
    SetupOcclusionData();
}

void RendererScene::CleanupOcclusionData()
{
    m_OcclusionData = nullptr;
    if (m_OcclusionQuery != nullptr)
    {
        Umbra::DestroyQuery(m_OcclusionQuery);
        m_OcclusionQuery = nullptr;
    }
    if (m_QueryMemory != nullptr)
    {
        ORVEL_FREE(kMemRenderer, m_QueryMemory);
        m_QueryMemory = nullptr;
    }
    if (m_GateStates != nullptr)
    {
        ORVEL_FREE(kMemRenderer, m_GateStates);
        m_GateStates = nullptr;
    }
    m_QueryMode = 1;
    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    // Empty slots (static objects that left) go now; a removal still pending keeps its slot
    // until the removals are applied.
    for (int i = 0; i < GetNodeCount();)
    {
        if (m_Nodes[i].renderer == nullptr && !m_Nodes[i].pendingRemoval && !IsLocked() && m_PendingRemovals.empty())
            RemoveNodeNow(i);
        else
            ++i;
    }
}

void RendererScene::AppendEmptyNode()
{
    m_Nodes.push_back(SceneNode());
    m_Bounds.push_back(AABB::zero);
    m_Visibility.push_back(0);
}

void RendererScene::SwapNodes(int a, int b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_Visibility[a], m_Visibility[b]);
    if (m_Nodes[a].renderer != nullptr)
        m_Nodes[a].renderer->SetSceneHandle(a);
    if (m_Nodes[b].renderer != nullptr)
        m_Nodes[b].renderer->SetSceneHandle(b);
}

void RendererScene::SetupOcclusionData()
{
    UpdateDirtyBounds();
    CleanupOcclusionData();
    // The node permutation below moves nodes: not while culling callbacks run or removals wait.
    if (IsLocked() || !m_PendingRemovals.empty())
    {
        m_OcclusionSetupRequested = true;
        return;
    }
    SceneSettings* settings = GetSceneSettings();
    const Umbra::OcclusionData* data = settings != nullptr ? settings->GetOcclusionData() : nullptr;
    if (data == nullptr)
        return;
    m_OcclusionData = data;
    m_QueryMode = std::int32_t(settings->GetQueryMode());

    // Every blob object gets a node at its own index: its renderer's node when the reference
    // resolves among live objects and the renderer is in the scene, an empty node otherwise (also
    // for a user index beyond the renderer list), so the kit's object indices always address a
    // slot of the table.
    const int objectCount = data->GetObjectCount();
    const dynamic_array<PPtr<Renderer>>& objects = settings->GetPVSObjectsArray();
    for (int i = 0; i < objectCount; ++i)
    {
        const int user = data->GetObjectUserIndex(i);
        Renderer* renderer = nullptr;
        if (user >= 0 && std::size_t(user) < objects.size())
            renderer = objects[std::size_t(user)].GetObjectIfLoaded();
        const int handle = renderer != nullptr ? renderer->GetSceneHandle() : -1;
        if (handle >= 0 && handle < GetNodeCount() && m_Nodes[handle].renderer == renderer &&
            m_Nodes[handle].occlusionIndex == -1)
            m_Nodes[handle].occlusionIndex = i;
        else
        {
            AppendEmptyNode();
            m_Nodes.back().occlusionIndex = i;
        }
    }

    // Permute so that object i sits at node i. Each swap puts one node at its final index, so the
    // walk ends; indices are checked against the table before they address it.
    const int count = GetNodeCount();
    for (int i = 0; i < count; ++i)
    {
        while (true)
        {
            const int target = m_Nodes[i].occlusionIndex;
            if (target == -1 || target == i || target < 0 || target >= count)
                break;
            if (m_Nodes[target].occlusionIndex == target)
                break;  // cannot happen for distinct indices; guards a malformed mapping
            SwapNodes(i, target);
        }
    }

    m_QueryMemory = ORVEL_MALLOC_ALIGNED(kMemRenderer, Umbra::kQueryMemorySize, 16);
    m_OcclusionQuery = Umbra::CreateQuery(m_QueryMemory, *data);

    const dynamic_array<OcclusionPortalReference>& portals = settings->GetPVSPortalsArray();
    if (data->GetGateCount() > 0 && !portals.empty())
    {
        const std::size_t size = Umbra::GetGateStateSize(*data);
        if (size > 0)
        {
            m_GateStates = static_cast<std::uint32_t*>(ORVEL_MALLOC(kMemRenderer, size));
            std::memset(m_GateStates, 0, size);
            // Portals have no code in this engine: their references never resolve, so gates stay
            // as the zeroed buffer gives them.
        }
    }
}
