#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

PhysicMaterial::PhysicMaterial(MemLabelId label)
    : NamedObject(label)
    , frictionDirection2(0, 0, 0)
    , frictionCombine(0)
    , bounceCombine(0)
    , dynamicFriction(0.4f)
    , staticFriction(0.4f)
    , bounciness(0)
    , dynamicFriction2(0)
    , staticFriction2(0)
    , m_MaterialIndex(-1)
    , m_Material(nullptr)
{
}

PhysicMaterial::~PhysicMaterial() { ReleaseMainThreadResources(); }

bool PhysicMaterial::ReleaseMainThreadResources()
{
    if (m_Material != nullptr)
        m_Material->getScene().releaseMaterial(*m_Material);
    ForgetKitMaterial();
    return true;
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    frictionDirection2 = Vector3f(0, 0, 0);
    frictionCombine = 0;
    bounceCombine = 0;
    dynamicFriction = 0.4f;
    staticFriction = 0.4f;
    bounciness = 0;
    dynamicFriction2 = 0;
    staticFriction2 = 0;
}

namespace
{
    // A stored combine mode the kit does not have becomes the kit's count marker, which the
    // descriptor's validity test refuses (an out-of-range number cast to the enumeration is not a
    // value it can hold).
    NxCombineMode CombineModeFromStored(int stored)
    {
        return stored >= 0 && stored < NX_CM_N_VALUES ? static_cast<NxCombineMode>(stored) : NX_CM_N_VALUES;
    }
}

NxMaterialDesc PhysicMaterial::MakeDescriptor() const
{
    NxMaterialDesc desc;
    desc.dynamicFriction = dynamicFriction;
    desc.staticFriction = staticFriction;
    desc.restitution = bounciness < 0 ? 0.0f : (bounciness > 1 ? 1.0f : bounciness);
    desc.dynamicFrictionV = dynamicFriction2;
    desc.staticFrictionV = staticFriction2;
    desc.dirOfAnisotropy.set(1, 0, 0);
    desc.flags = 0;
    desc.frictionCombineMode = CombineModeFromStored(frictionCombine);
    desc.restitutionCombineMode = CombineModeFromStored(bounceCombine);
    return desc;
}

void PhysicMaterial::ApplyToKit()
{
    NxScene* scene = PhysicsManager::GetMainScene();
    if (scene == nullptr)
        return;
    const NxMaterialDesc desc = MakeDescriptor();
    if (!desc.isValid())
    {
        // Negative or non-finite coefficients, or a combine mode the kit does not have, came from
        // the data: the kit keeps what it had (nothing when it had no material yet).
        ErrorStringObject("This physic material has illegal parameters; the previous values stay in effect.", this);
        if (m_Material != nullptr)
            return;
        m_Material = scene->createMaterial(NxMaterialDesc());
        m_MaterialIndex = m_Material != nullptr ? m_Material->getMaterialIndex() : -1;
        return;
    }
    if (m_Material == nullptr)
    {
        m_Material = scene->createMaterial(desc);
        m_MaterialIndex = m_Material != nullptr ? m_Material->getMaterialIndex() : -1;
        if (m_Material == nullptr)
            return;
    }
    else
    {
        m_Material->loadFromDesc(desc);
    }

    const float length = Magnitude(frictionDirection2);
    if (length < 0.1f)
    {
        m_Material->setDirOfAnisotropy(NxVec3(0, 0, 0));
        m_Material->setFlags(m_Material->getFlags() & ~(NxU32)NX_MF_ANISOTROPIC);
    }
    else
    {
        m_Material->setDirOfAnisotropy(ToNx(frictionDirection2 / length));
        m_Material->setFlags(m_Material->getFlags() | NX_MF_ANISOTROPIC);
    }

    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr && manager->GetResolvedDefaultMaterial() == this)
    {
        NxMaterialDesc full;
        m_Material->saveToDesc(full);
        if (NxMaterial* kitDefault = scene->getMaterialFromIndex(0))
            kitDefault->loadFromDesc(full);
    }
}

void PhysicMaterial::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    ApplyToKit();
}

int PhysicMaterial::GetMaterialIndex()
{
    if (m_Material == nullptr)
        ApplyToKit();
    return m_MaterialIndex;
}

void PhysicMaterial::RestoreKitMaterial(const NxMaterialDesc& desc)
{
    if (NxScene* scene = PhysicsManager::GetMainScene())
    {
        m_Material = scene->createMaterial(desc);
        m_MaterialIndex = m_Material != nullptr ? m_Material->getMaterialIndex() : -1;
    }
    AwakeAfterLoad(kDefaultAwakeFromLoad);
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    if (!PhysicsValuesAreFinite(&value, 1, this))
        return;
    dynamicFriction = value;
    ApplyToKit();
}

void PhysicMaterial::SetStaticFriction(float value)
{
    if (!PhysicsValuesAreFinite(&value, 1, this))
        return;
    staticFriction = value;
    ApplyToKit();
}

void PhysicMaterial::SetBounciness(float value)
{
    if (!PhysicsValuesAreFinite(&value, 1, this))
        return;
    bounciness = value;
    ApplyToKit();
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    frictionCombine = mode;
    ApplyToKit();
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    bounceCombine = mode;
    ApplyToKit();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    if (!PhysicsVectorIsFinite(direction, this))
        return;
    frictionDirection2 = direction;
    ApplyToKit();
}

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(dynamicFriction, "dynamicFriction", kDebugOnlyField);
    transfer.Transfer(staticFriction, "staticFriction", kDebugOnlyField);
    transfer.Transfer(bounciness, "bounciness", kDebugOnlyField);
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
    transfer.Transfer(frictionDirection2, "frictionDirection2");
    transfer.Transfer(dynamicFriction2, "dynamicFriction2");
    transfer.Transfer(staticFriction2, "staticFriction2");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

Object* PhysicMaterial::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<PhysicMaterial>(label);
}

void PhysicMaterial::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(PhysicMaterial), sizeof(PhysicMaterial), &PhysicMaterial::CreateInstance);
}

void PhysicMaterial::InitializeClass() { RegisterFieldRename("PhysicMaterial", "bouncyness", "bounciness"); }

void RegisterClass_PhysicMaterial()
{
    RegisterClassCallbacks(ClassID(PhysicMaterial), &PhysicMaterial::RegisterClassRecord, &PhysicMaterial::InitializeClass,
        nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(PhysicMaterial);
