/*
 * Holds a material whose textures are generated by the Substance kit from a package and a set of
 * named inputs. Stored instance IDs are resolved to pointers first, on the loading thread or at
 * awake, and generation is then handed to the SubstanceSystem, which may be absent, so each use of
 * it is checked for null. Input changes go through a queueing setter or a direct one, and inputs
 * carry flags that mark them to be sent to the kit's handle. That handle sits in a
 * reference-counted record that several materials can join. The inputs are guarded by one mutex
 * from GetSubstanceInputMutex, which some paths take twice on the same thread.
 */
#include "Runtime/Textures/Substance/ProceduralMaterial.h"

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Substance/ProceduralTexture.h"
#include "Runtime/Textures/Substance/SubstanceLinking.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/Thread.h"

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
    // Adding a half and truncating turns 2.6 into 3.1 and then 3. The bound 2147483520 is the
    // largest float below 2^31; the next float up is 2^31 itself and would not fit a 32-bit
    // integer.
    const float rounded = std::trunc(std::clamp(value + 0.5f, -2147483520.0f, 2147483520.0f));
    return std::clamp(rounded, low, high);
}

// The enumeration check compares integers: a NaN or out-of-range value can match no item.
bool EnumerationHolds(const std::vector<SubstanceEnumItem>& items, float value)
{
    // The test is written as a negated "inside the range" because each comparison with NaN is
    // false, so NaN is refused here together with values too large to convert.
    if (!(value >= float(INT_MIN) && value <= 2147483520.0f))
        return false;
    // The conversion drops the fraction, so 2.9 matches an item with the value 2.
    const std::int32_t asInteger = std::int32_t(value);
    return std::any_of(items.begin(), items.end(), [&](const SubstanceEnumItem& item) { return item.value == asInteger; });
}
} // namespace

// Maps the kit's type code to the number of scalars in use: 0 to 3 are one to four floats, 4 and 8
// to 10 are one to four integers. Other codes give 0, which makes the loops over components skip
// inputs without a numeric value.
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

// Brings a value into the form the input accepts, in place. An enumeration with items ends after
// its own check, so the minimum and maximum are not applied to it; one without items is treated as
// a plain number.
void SubstanceInput::ClampValue(SubstanceInputValue& value) const
{
    if (type == kTypeEnumeration && !enumValues.empty())
    {
        // A value that matches no item is replaced by the first item's value, not by the nearest
        // one.
        if (!EnumerationHolds(enumValues, value.scalar[0]))
            value.scalar[0] = float(enumValues.front().value);
        return;
    }
    const int count = ComponentCount();
    const bool clamp = (flags & kFlagClamp) != 0;
    for (int c = 0; c < count; ++c)
    {
        float& v = value.scalar[c];
        // Integer inputs are rounded even without the clamp flag. With it, the limits lose their
        // fraction first: for a range of 0.5 to 3.7 the limits are 0 and 3, so 3.6 rounds to 4 and
        // is then held at 3.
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
    // The system is told first, while the handle and the texture pointers are still in place. The
    // textures are told last, so that none keeps this material as its owner.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->OnMaterialDestroyed(*this);
    ReleaseHandle();
    for (ProceduralTexture* texture : m_ResolvedTextures)
        if (texture != nullptr)
            texture->ForgetOwner(*this);
}

// The slot is set to null and not erased, because m_ResolvedTextures runs parallel to m_Textures
// by index. Code that walks the resolved list therefore has to expect null entries.
void ProceduralMaterial::ForgetTexture(const ProceduralTexture& texture)
{
    Mutex::AutoLock lock(GetSubstanceInputMutex());
    for (ProceduralTexture*& resolved : m_ResolvedTextures)
        if (resolved == &texture)
            resolved = nullptr;
}

ProceduralMaterial* ProceduralMaterial::Produce(MemLabelId label)
{
    return ProduceProceduralObject<ProceduralMaterial>(label);
}

// Copies the description and the inputs but not the handle record. The clone begins with the
// source's texture IDs; kFlagNeedsOwnTextures makes its first RebuildTextures replace them with
// textures of its own.
ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone = Produce(GetMemoryLabel());
    clone->m_SubstancePackage = m_SubstancePackage;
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
    // The mask clears three flags and two of them are set again, so the net effect is that
    // kFlagFixedSizeAndSeed is dropped, the other two are on, and the remaining flags are
    // inherited.
    clone->m_Flags = (m_Flags & ~std::uint32_t(kFlagNeedsOwnTextures | kFlagFixedSizeAndSeed | kFlagSharedLinkedData)) |
        kFlagNeedsOwnTextures | kFlagSharedLinkedData;
    clone->m_LoadingBehavior = m_LoadingBehavior;
    clone->ResolveReferences(false);
    return clone;
}

// Records the ID alone; the pointer appears in m_ResolvedTextures at the next ResolveReferences.
void ProceduralMaterial::AddTexture(ProceduralTexture& texture)
{
    m_Textures.push_back(texture.GetInstanceID());
}

// The loading-thread half of awakening: references resolve to objects already in memory and no
// image pixels are copied. Loading behaviours 0, 2 and 3 queue no generation here.
void ProceduralMaterial::ThreadAwake()
{
    ResolveReferences(true);
    if (m_LoadingBehavior != 0 && m_LoadingBehavior != 2 && m_LoadingBehavior != 3)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->QueueFullGeneration(*this);
}

void ProceduralMaterial::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Material::AwakeAfterLoad(mode);
    SubstanceSystem* system = GetSubstanceSystem();
    // With bit value 2 set in the mode, both resolving and the rebuild are skipped. Registration
    // for animation below happens in either case.
    if ((mode & 2) == 0)
    {
        ResolveReferences(false);
        if (m_LoadingBehavior != 0 && system != nullptr && !m_Textures.empty())
            system->SubmitRebuild(*this);
    }
    if (system != nullptr)
        system->RegisterAnimated(*this);
}

void ProceduralMaterial::SetPackage(SubstanceArchive* package)
{
    m_SubstancePackage = package;
    m_Package = package;
}

namespace
{
// A reference of the expected class, or null: on the loading thread only objects in memory, on
// the main thread loading them when needed.
template<class T>
T* Resolve(std::int32_t instanceID, bool threaded)
{
    if (instanceID == 0)
        return nullptr;
    // The cast also turns an object of another class into null, so callers have one failure to
    // handle.
    return dynamic_cast<T*>(threaded ? InstanceIDToObjectThreadSafe(instanceID) : PPtrDereference(instanceID));
}
} // namespace

// Turns the stored IDs into pointers: package, image inputs, then output textures. A failure sets
// kFlagBroken and returns at once, leaving the later steps undone; nothing in this method clears
// that flag.
void ProceduralMaterial::ResolveReferences(bool threaded)
{
    if (m_Textures.empty())
    {
        m_Flags |= kFlagBroken;
        return;
    }
    m_Package = Resolve<SubstanceArchive>(m_SubstancePackage.GetInstanceID(), threaded);
    if (m_Package == nullptr)
        m_SubstancePackage.SetInstanceID(0);
    // Loading behaviour 3 may go on without a package; for the others a missing package ends the
    // resolving.
    if (m_Package == nullptr && m_LoadingBehavior != 3)
    {
        m_Flags |= kFlagBroken;
        return;
    }
    {
        Mutex::AutoLock lock(GetSubstanceInputMutex());
        std::size_t ordinal = 0;
        for (SubstanceInput& input : m_Inputs)
        {
            if (input.internalType != SubstanceInput::kInternalTypeImage)
                continue;
            // Entries are numbered by image inputs alone: for inputs float, image, float, image
            // the two images use entries 0 and 1. ImageInputOrdinal counts the same way, and the
            // two must stay in step.
            if (m_ImageInputs.size() <= ordinal)
                m_ImageInputs.emplace_back();
            SubstanceImageInput& entry = m_ImageInputs[ordinal++];
            entry.source = Resolve<Texture2D>(input.texture, threaded);
            if (entry.source == nullptr)
                input.texture = 0;
            // Copying may load the texture and reads its pixels, so it is left to the main-thread
            // pass. An input whose source was not found passes ID 0 here, which drops its old
            // copy.
            if (!threaded)
                CopyImageInput(entry, input.texture);
        }
    }
    // Every slot is null before the loop starts, so an early return leaves nulls behind and no
    // pointers from an earlier resolve.
    m_ResolvedTextures.assign(m_Textures.size(), nullptr);
    for (std::size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = Resolve<ProceduralTexture>(m_Textures[i], threaded);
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

void ProceduralMaterial::CopyImageInput(SubstanceImageInput& entry, std::int32_t textureID)
{
    Texture2D* texture = Resolve<Texture2D>(textureID, false);
    entry.source = texture;
    // Cleared before anything can fail and set again only after the pixels have been extracted.
    // FindImageCopy relies on this to tell a valid copy from a stale or empty one.
    entry.copiedTexture = 0;
    if (texture == nullptr || texture->GetDataWidth() <= 0 || texture->GetDataHeight() <= 0)
    {
        entry.copy.reset();
        return;
    }
    if (entry.copy == nullptr)
        entry.copy = std::make_unique<OwnedImage>();
    entry.copy->ReformatIfNeeded(texture->GetDataWidth(), texture->GetDataHeight(), kTexFormatRGBA32, kBlitNoScaling);
    // An unreadable texture has no pixels to give: the kit keeps the image it has.
    if (entry.copy->HasPixels() && texture->ExtractImage(*entry.copy, 0))
        entry.copiedTexture = textureID;
}

// Compares addresses, so the argument must be an element of m_Inputs itself; a copy of an input
// gives -1, as does an input that is not an image. No lock is taken here: the two setters call it
// with the input mutex held.
int ProceduralMaterial::ImageInputOrdinal(const SubstanceInput& input) const
{
    int ordinal = 0;
    for (const SubstanceInput& other : m_Inputs)
    {
        if (&other == &input)
            return other.internalType == SubstanceInput::kInternalTypeImage ? ordinal : -1;
        if (other.internalType == SubstanceInput::kInternalTypeImage)
            ++ordinal;
    }
    return -1;
}

const SubstanceImageInput* ProceduralMaterial::FindImageCopy(const SubstanceInput& input) const
{
    const int ordinal = ImageInputOrdinal(input);
    if (ordinal < 0 || std::size_t(ordinal) >= m_ImageInputs.size() || input.texture == 0)
        return nullptr;
    const SubstanceImageInput& entry = m_ImageInputs[std::size_t(ordinal)];
    // The copy counts only if it was made from the texture the input names now. Between copying a
    // new image and storing its ID in the input, the result is therefore null.
    return entry.copy != nullptr && entry.copiedTexture == input.texture ? &entry : nullptr;
}

// The record held before is not released here, so ReleaseHandle must come first or the old
// record's count never drops.
void ProceduralMaterial::JoinHandleRecord(SubstanceHandleRecord* record)
{
    m_HandleRecord = record;
    ++record->referenceCount;
}

// Gives up this material's share of the handle record. The last user releases the handle, then the
// linked data unless it is cached, then the record; any earlier user just lowers the count.
// Without a record nothing happens, and the input flags stay as they are.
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
    // A later handle knows none of the values, so all inputs are marked to be sent again.
    // SetInputDirect gets here with this mutex already held, so the mutex has to allow nested
    // locking by one thread.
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
    // Cleared up front, so the next RebuildTextures takes the ordinary path and does not create
    // textures a second time.
    m_Flags &= ~std::uint32_t(kFlagNeedsOwnTextures);
    for (std::int32_t& id : m_Textures)
    {
        // Looks at objects in memory without loading. A texture that is not there gets ID 0, and
        // ResolveReferences then marks the material broken.
        ProceduralTexture* old = dynamic_cast<ProceduralTexture*>(Object::IDToPointer(id));
        ProceduralTexture* replacement = old != nullptr ? ProceduralTexture::CreateReplacement(*old, this) : nullptr;
        id = replacement != nullptr ? replacement->GetInstanceID() : 0;
    }
    {
        Mutex::AutoLock lock(GetSubstanceInputMutex());
        for (SubstanceInput& input : m_Inputs)
            input.flags |= SubstanceInput::kFlagSendToHandle;
    }
    // ResolveReferences can return before it refills this list, so the pointers to the replaced
    // textures are dropped first.
    m_ResolvedTextures.clear();
    ResolveReferences(false);
    if (m_LoadingBehavior == 0)
        m_Flags |= kFlagGenerateWhilePlaying;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueFullGeneration(*this);
}

// Takes no lock and returns a pointer into m_Inputs, so the caller should hold the input mutex for
// as long as it uses the result. With duplicate names the first one wins.
const SubstanceInput* ProceduralMaterial::FindInput(const std::string& name) const
{
    for (const SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

// Hands the change to the system and leaves the stored input value alone. An unknown name is
// ignored without a message.
void ProceduralMaterial::SetInputQueued(const std::string& name, const SubstanceInputValue& value)
{
    Mutex::AutoLock lock(GetSubstanceInputMutex());
    const SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    // A new image is copied here, on the main thread, so the worker finds it when it applies the
    // change.
    const int ordinal = ImageInputOrdinal(*input);
    if (input->type == SubstanceInput::kTypeImage && ordinal >= 0 && std::size_t(ordinal) < m_ImageInputs.size() &&
        Thread::CurrentThreadIsMainThread())
        CopyImageInput(m_ImageInputs[std::size_t(ordinal)], value.texture);
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetInputValue(*this, name, value);
}

// Stores a value in the input at once, after clamping a local copy, so the caller's value stays
// unchanged. An unknown name is ignored.
void ProceduralMaterial::SetInputDirect(const std::string& name, const SubstanceInputValue& given)
{
    Mutex::AutoLock lock(GetSubstanceInputMutex());
    auto input = std::find_if(m_Inputs.begin(), m_Inputs.end(), [&](const SubstanceInput& i) { return i.name == name; });
    if (input == m_Inputs.end())
        return;
    SubstanceInputValue value = given;
    input->ClampValue(value);
    if (input->type == SubstanceInput::kTypeImage)
    {
        input->texture = value.texture;
        const int ordinal = ImageInputOrdinal(*input);
        // An image already copied by SetInputQueued is not copied again. Off the main thread no
        // copy is made, so the one made earlier has to serve.
        if (ordinal >= 0 && std::size_t(ordinal) < m_ImageInputs.size() && Thread::CurrentThreadIsMainThread() &&
            m_ImageInputs[std::size_t(ordinal)].copiedTexture != value.texture)
            CopyImageInput(m_ImageInputs[std::size_t(ordinal)], value.texture);
    }
    else
        // Inputs without a numeric value (images of the kit, none, above 10) keep what they had.
        for (int c = 0; c < input->ComponentCount(); ++c)
            input->scalar[c] = value.scalar[c];
    input->flags |= SubstanceInput::kFlagValueStored;
    // Setting either of these inputs, even to its present value, ends the fixed state. The flag is
    // cleared before packing, the shared handle is given up, and this material is packed in a list
    // of its own.
    if ((m_Flags & kFlagFixedSizeAndSeed) != 0 && (name == "$outputsize" || name == "$randomseed"))
    {
        m_Flags &= ~std::uint32_t(kFlagFixedSizeAndSeed);
        ReleaseHandle();
        std::vector<ProceduralMaterial*> alone = { this };
        PackSubstances(alone);
    }
}

// The rate is in milliseconds, and below 1 there is no animation. With a rate of 50 and the last
// update at 2.00 s, a call at 2.03 does nothing and one at 2.06 rebuilds. A time earlier than the
// last one, as after a restart, rebuilds immediately.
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

// Waits for running work, resets each texture's current image, then reloads the materials one by
// one and waits again for the rebuilds this submitted. With no materials it returns before either
// wait.
void ProceduralMaterial::ReloadAll(bool unload, bool reload)
{
    std::vector<SInt32> ids;
    Object::FindAllDerivedObjects(ClassID(ProceduralMaterial), &ids, true);
    if (ids.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr)
        system->WaitForLoadBatch(nullptr);
    for (SInt32 id : ids)
    {
        ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(Object::IDToPointer(id));
        if (material == nullptr)
            continue;
        const std::vector<ProceduralTexture*> textures = material->m_ResolvedTextures;
        for (ProceduralTexture* texture : textures)
            if (texture != nullptr)
                texture->ResetCurrentImage();
        // Behaviour 3 and a pure unload act on the textures directly. In the other cases,
        // including unload together with reload, the textures are generated again.
        if (material->m_LoadingBehavior == 3 || (unload && !reload))
        {
            for (ProceduralTexture* texture : textures)
            {
                if (texture == nullptr)
                    continue;
                if (unload)
                    texture->UnloadFromGfxDevice(false);
                if (reload)
                    texture->UploadToGfxDevice();
            }
        }
        else
            material->RebuildTextures();
    }
    if (system != nullptr)
    {
        // A named object, so it lives until the end of the block and covers the wait below; a
        // temporary would be gone before the wait began.
        SubstanceThreadPriorityScope normalPriority(*system, 3);
        system->WaitForLoadBatch(nullptr);
    }
}

// ------------------------------------------------------------------------------------------------
// Stored form and registration

namespace
{
// An input's value as stored: the four scalars and the texture of an image input.
struct SubstanceValue
{
    float scalar[4] = {};
    PPtr<Texture2D> texture;

    DECLARE_TRANSFER_TYPE(SubstanceValue)
    {
        // Each scalar is transferred as a field with its own name. The names are part of the
        // stored form, so renaming one would lose the values in existing data.
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

const char* const kHashByteNames[16] = { "bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]",
    "bytes[6]", "bytes[7]", "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]",
    "bytes[15]" };
} // namespace

template<class TransferFunction>
void Hash128::Transfer(TransferFunction& transfer)
{
    for (int i = 0; i < 16; ++i)
        transfer.Transfer(bytes[i], kHashByteNames[i]);
}

template<class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    // A remap pass visits object references alone, so plain fields are left out of it at compile
    // time. The value is still transferred, because it contains the image's texture reference.
    constexpr bool kRemap = TransferFunction::IsRemapPPtrTransfer();
    if constexpr (!kRemap)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(group, "group");
        transfer.Transfer(type, "type");
    }
    SubstanceValue value;
    std::copy(scalar, scalar + 4, value.scalar);
    value.texture.SetInstanceID(texture);
    transfer.Transfer(value, "value");
    // The scalars and texture went through a temporary, so they are copied back when reading or
    // when a remap may have changed the ID. A plain write leaves the input untouched.
    if constexpr (TransferFunction::IsReading() || kRemap)
    {
        std::copy(value.scalar, value.scalar + 4, scalar);
        texture = value.texture.GetInstanceID();
    }
    if constexpr (!kRemap)
    {
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        // Flags that describe a past run are dropped, and the send flag is always set, so a
        // freshly read input reaches the first handle the material gets.
        if constexpr (TransferFunction::IsReading())
            flags = (flags & ~std::uint32_t(kFlagClearedOnRead | kFlagSendToHandle)) | kFlagSendToHandle;
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        transfer.Transfer(enumValues, "enumValues");
    }
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    constexpr bool kRemap = TransferFunction::IsRemapPPtrTransfer();
    constexpr bool kReading = TransferFunction::IsReading();
    Material::Transfer(transfer);
    if constexpr (!kRemap)
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    // The IDs are kept as plain integers, so they are wrapped as references for the transfer and
    // unwrapped afterwards. The resolved pointers are not touched and need a ResolveReferences
    // after reading.
    std::vector<PPtr<ProceduralTexture>> textures(m_Textures.size());
    for (std::size_t i = 0; i < m_Textures.size(); ++i)
        textures[i].SetInstanceID(m_Textures[i]);
    transfer.Transfer(textures, "m_Textures");
    if constexpr (kReading || kRemap)
    {
        m_Textures.resize(textures.size());
        for (std::size_t i = 0; i < textures.size(); ++i)
            m_Textures[i] = textures[i].GetInstanceID();
    }
    if constexpr (!kRemap)
    {
        transfer.Transfer(m_Flags, "m_Flags");
        // Bit 0 is stored with the other flags but does not survive reading.
        if constexpr (kReading)
            m_Flags &= ~std::uint32_t(0x1);
        transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    }
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    {
        // SubstanceInput::Transfer does no locking of its own, so the lock is held around the
        // whole list.
        Mutex::AutoLock lock(GetSubstanceInputMutex());
        transfer.Transfer(m_Inputs, "m_Inputs");
    }
    if constexpr (!kRemap)
    {
        transfer.Transfer(m_PrototypeName, "m_PrototypeName");
        // Runs after the transfer in both directions: a write stores the empty name as it is and
        // then fills it in memory, so the next write stores the object's name.
        if (m_PrototypeName.empty())
            m_PrototypeName = GetName();
        transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
        transfer.Transfer(m_Hash, "m_Hash");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
