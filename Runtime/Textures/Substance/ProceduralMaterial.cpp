#include "Runtime/Textures/Substance/ProceduralMaterial.h"

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Textures/Substance/ProceduralTexture.h"
#include "Runtime/Textures/Substance/SubstanceLinking.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Rounds and clamps without undefined conversions: NaN takes the low end, and the value is inside
// the integer range before it is converted.
float RoundIntoRange(float value, float low, float high)
{
    if (std::isnan(value))
        return low;
    const float rounded = std::trunc(std::clamp(value + 0.5f, -2147483520.0f, 2147483520.0f));
    return std::clamp(rounded, low, high);
}

// The enumeration check compares integers: a NaN or out-of-range value can match no item.
bool EnumerationHolds(const std::vector<SubstanceEnumItem>& items, float value)
{
    if (!(value >= float(INT_MIN) && value <= 2147483520.0f))
        return false;
    const std::int32_t asInteger = std::int32_t(value);
    return std::any_of(items.begin(), items.end(), [&](const SubstanceEnumItem& item) { return item.value == asInteger; });
}
} // namespace

int SubstanceInput::ComponentCount() const
{
    switch (internalType)
    {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 1;
    case 8: return 2;
    case 9: return 3;
    case 10: return 4;
    default: return 0;
    }
}

bool SubstanceInput::IsIntegerType() const
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

void SubstanceInput::ClampValue(SubstanceInputValue& value) const
{
    if (type == kTypeEnumeration && !enumValues.empty())
    {
        if (!EnumerationHolds(enumValues, value.scalar[0]))
            value.scalar[0] = float(enumValues.front().value);
        return;
    }
    const int count = ComponentCount();
    const bool clamp = (flags & kFlagClamp) != 0;
    for (int c = 0; c < count; ++c)
    {
        float& v = value.scalar[c];
        if (IsIntegerType())
            v = clamp ? RoundIntoRange(v, std::trunc(minimum), std::trunc(maximum))
                      : RoundIntoRange(v, -2147483520.0f, 2147483520.0f);
        else if (clamp)
            v = std::isnan(v) ? minimum : std::clamp(v, minimum, maximum);
    }
}

ProceduralMaterial::ProceduralMaterial(MemLabelId label) : Material(label)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_LoadStamp = system->GetLoadBatch();
}

ProceduralMaterial::~ProceduralMaterial()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->OnMaterialDestroyed(*this);
    ReleaseHandle();
    for (ProceduralTexture* texture : m_ResolvedTextures)
        if (texture != nullptr)
            texture->ForgetOwner(*this);
}

void ProceduralMaterial::ForgetTexture(const ProceduralTexture& texture)
{
    Mutex::AutoLock lock(GetSubstanceInputMutex());
    for (ProceduralTexture*& resolved : m_ResolvedTextures)
        if (resolved == &texture)
            resolved = nullptr;
}

ProceduralMaterial* ProceduralMaterial::Produce(MemLabelId label)
{
    ProceduralMaterial* material = NewObjectWithLabel<ProceduralMaterial>(label);
    AllocateAndRegisterInstanceID(material);
    material->Reset();
    material->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return material;
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone = Produce(GetMemoryLabel());
    clone->m_Package = m_Package;
    clone->m_PrototypeName = m_PrototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    {
        Mutex::AutoLock lock(GetSubstanceInputMutex());
        clone->m_Inputs = m_Inputs;
    }
    clone->m_Flags = (m_Flags & ~std::uint32_t(kFlagNeedsOwnTextures | kFlagFixedSizeAndSeed | kFlagSharedLinkedData)) |
        kFlagNeedsOwnTextures | kFlagSharedLinkedData;
    clone->m_LoadingBehavior = m_LoadingBehavior;
    clone->ResolveReferences();
    return clone;
}

void ProceduralMaterial::AddTexture(ProceduralTexture& texture)
{
    m_Textures.push_back(texture.GetInstanceID());
}

void ProceduralMaterial::ThreadAwake()
{
    ResolveReferences();
    if (m_LoadingBehavior != 0 && m_LoadingBehavior != 2 && m_LoadingBehavior != 3)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->QueueFullGeneration(*this);
}

void ProceduralMaterial::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Material::AwakeAfterLoad(mode);
    SubstanceSystem* system = GetSubstanceSystem();
    if ((mode & 2) == 0)
    {
        ResolveReferences();
        if (m_LoadingBehavior != 0 && system != nullptr && !m_Textures.empty())
            system->SubmitRebuild(*this);
    }
    if (system != nullptr)
        system->RegisterAnimated(*this);
}

void ProceduralMaterial::ResolveReferences()
{
    if (m_Textures.empty())
    {
        m_Flags |= kFlagBroken;
        return;
    }
    if (m_Package == nullptr && m_LoadingBehavior != 3)
    {
        m_Flags |= kFlagBroken;
        return;
    }
    m_ResolvedTextures.assign(m_Textures.size(), nullptr);
    for (std::size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(Object::IDToPointer(m_Textures[i]));
        if (texture == nullptr)
        {
            m_Textures[i] = 0;
            m_Flags |= kFlagBroken;
            return;
        }
        m_ResolvedTextures[i] = texture;
        texture->SetOwner(this);
    }
}

void ProceduralMaterial::JoinHandleRecord(SubstanceHandleRecord* record)
{
    m_HandleRecord = record;
    ++record->referenceCount;
}

void ProceduralMaterial::ReleaseHandle()
{
    if (m_HandleRecord == nullptr)
        return;
    if (m_HandleRecord->referenceCount <= 1)
    {
        substanceHandleRelease(m_HandleRecord->handle);
        if (!m_HandleRecord->dataIsCached)
            ORVEL_FREE(kMemSubstance, m_HandleRecord->linkedData);
        ORVEL_DELETE(m_HandleRecord, kMemSubstance);
    }
    else
        --m_HandleRecord->referenceCount;
    m_HandleRecord = nullptr;
    Mutex::AutoLock lock(GetSubstanceInputMutex());
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kFlagSendToHandle;
}

void ProceduralMaterial::RebuildTextures()
{
    if ((m_Flags & kFlagNeedsOwnTextures) != 0)
    {
        RecreateTexturesAndQueue();
        return;
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SubmitRebuild(*this);
}

void ProceduralMaterial::RecreateTexturesAndQueue()
{
    m_Flags &= ~std::uint32_t(kFlagNeedsOwnTextures);
    for (std::int32_t& id : m_Textures)
    {
        ProceduralTexture* old = dynamic_cast<ProceduralTexture*>(Object::IDToPointer(id));
        ProceduralTexture* replacement = old != nullptr ? ProceduralTexture::CreateReplacement(*old, this) : nullptr;
        id = replacement != nullptr ? replacement->GetInstanceID() : 0;
    }
    {
        Mutex::AutoLock lock(GetSubstanceInputMutex());
        for (SubstanceInput& input : m_Inputs)
            input.flags |= SubstanceInput::kFlagSendToHandle;
    }
    m_ResolvedTextures.clear();
    ResolveReferences();
    if (m_LoadingBehavior == 0)
        m_Flags |= kFlagGenerateWhilePlaying;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueFullGeneration(*this);
}

const SubstanceInput* ProceduralMaterial::FindInput(const std::string& name) const
{
    for (const SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

void ProceduralMaterial::SetInputQueued(const std::string& name, const SubstanceInputValue& value)
{
    Mutex::AutoLock lock(GetSubstanceInputMutex());
    if (FindInput(name) == nullptr)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetInputValue(*this, name, value);
}

void ProceduralMaterial::SetInputDirect(const std::string& name, const SubstanceInputValue& given)
{
    Mutex::AutoLock lock(GetSubstanceInputMutex());
    auto input = std::find_if(m_Inputs.begin(), m_Inputs.end(), [&](const SubstanceInput& i) { return i.name == name; });
    if (input == m_Inputs.end())
        return;
    SubstanceInputValue value = given;
    input->ClampValue(value);
    if (input->type == SubstanceInput::kTypeImage)
        input->texture = value.texture;
    else
        // Inputs without a numeric value (images of the kit, none, above 10) keep what they had.
        for (int c = 0; c < input->ComponentCount(); ++c)
            input->scalar[c] = value.scalar[c];
    input->flags |= SubstanceInput::kFlagValueStored;
    if ((m_Flags & kFlagFixedSizeAndSeed) != 0 && (name == "$outputsize" || name == "$randomseed"))
    {
        m_Flags &= ~std::uint32_t(kFlagFixedSizeAndSeed);
        ReleaseHandle();
        std::vector<ProceduralMaterial*> alone = { this };
        PackSubstances(alone);
    }
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    const int rate = m_AnimationUpdateRate;
    if (rate < 1)
        return;
    if (time < m_LastAnimationTime || time > m_LastAnimationTime + float(rate) / 1000.0f)
    {
        m_LastAnimationTime = time;
        SubstanceInputValue value;
        value.scalar[0] = time;
        SetInputQueued("$time", value);
        RebuildTextures();
    }
}
