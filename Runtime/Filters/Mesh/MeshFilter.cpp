/*
 * Stores a game object's mesh reference and pushes it to the renderer and the mesh-shaped emitter
 * beside it. SetSharedMesh pushes unconditionally, while waking up and the component-added message
 * go through AssignMeshToRenderer, which skips a renderer that already names the mesh. The rest
 * registers the class and its old field names, and hands two free functions to the primitive and
 * physics code, which work with instance IDs and a plain Component instead of this class.
 */
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Physics/PhysicsUpperServices.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Misc/CreatePrimitive.h"

namespace
{
    // Gives nullptr for a filter without a game object or without a renderer, and both callers
    // test for it. The static_cast relies on the lookup by exact class ID.
    MeshRenderer* RendererOf(MeshFilter& filter)
    {
        GameObject* gameObject = filter.GetGameObjectPtr();
        if (gameObject == nullptr)
            return nullptr;
        return static_cast<MeshRenderer*>(gameObject->QueryComponentExactClassID(ClassID(MeshRenderer)));
    }

    // The message does not say which component was added, and this does not ask:
    // AssignMeshToRenderer looks the renderer up again and does nothing if it is already up to
    // date.
    void OnDidAddComponent(Object* receiver, int, MessagePayload&)
    {
        static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
    }
}

MeshFilter::MeshFilter(MemLabelId label) : Component(label) {}

void MeshFilter::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored first, because the renderer and the emitter below are both given m_Mesh.
    m_Mesh = mesh;
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetMesh(m_Mesh);
    // A mesh-shaped emitter on the same object emits from this mesh.
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Component* emitter = gameObject->QueryComponentExactClassID(ClassID(MeshParticleEmitter)))
            static_cast<MeshParticleEmitter2*>(emitter)->SetMeshSource(m_Mesh);
}

void MeshFilter::AssignMeshToRenderer()
{
    MeshRenderer* renderer = RendererOf(*this);
    // Comparing first spares the renderer a needless SetMesh, as this also runs when an unrelated
    // component is added.
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
        renderer->SetMesh(m_Mesh);
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kDebugOnlyField);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

Object* MeshFilter::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<MeshFilter>(label);
}

void MeshFilter::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(MeshFilter), sizeof(MeshFilter), &MeshFilter::CreateInstance);
}

void MeshFilter::InitializeClass()
{
    // Older data named the field after the level-of-detail mesh it once held.
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    // The field's stored type name changed along with its name, so the rename above needs this
    // conversion as its partner.
    RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
    RegisterMessageHandler(ClassID(MeshFilter), kDidAddComponent, &OnDidAddComponent, kMessageKindNone);
}

void RegisterClass_MeshFilter()
{
    RegisterClassCallbacks(ClassID(MeshFilter), &MeshFilter::RegisterClassRecord, &MeshFilter::InitializeClass,
        nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(MeshFilter);

void MeshFilterSetSharedMesh(Component& filter, int meshInstanceID)
{
    // A component that is not a MeshFilter is ignored, as the caller passes only a Component.
    if (MeshFilter* meshFilter = DynamicCastByClassID<MeshFilter>(&filter))
        meshFilter->SetSharedMesh(PPtr<Mesh>(meshInstanceID, 0));
}

int MeshFilterGetSharedMeshInstanceID(Component& filter)
{
    const MeshFilter* meshFilter = DynamicCastByClassID<MeshFilter>(&filter);
    // A component of another class answers 0, the same as an instance ID of 0.
    return meshFilter != nullptr ? meshFilter->GetSharedMesh().GetInstanceID() : 0;
}

namespace
{
    // A primitive's mesh filter holds its built-in mesh.
    const bool gMeshFilterPrimitiveStepRegistered = RegisterPrimitiveSetMesh(&MeshFilterSetSharedMesh);
}

namespace
{
    // A new mesh collider takes the mesh filter's shared mesh.
    const bool gMeshFilterPhysicsServicesFilled = [] {
        // Runs during static initialisation and sets just this one member, leaving the other
        // services in the table as they are.
        GetPhysicsUpperServices().getMeshFilterSharedMeshInstanceID = &MeshFilterGetSharedMeshInstanceID;
        return true;
    }();
}
