/*
 * Links procedural materials through the Substance kit. PackSubstances pushes the materials'
 * packages into one linker, lets ShuffleOutputs replace each output by a re-wired one, selects
 * those outputs and links; the linked bytes become one kit handle in a record that the materials
 * join. Identifiers tie the steps together: the package's own stay fixed, a callback catches the
 * linker's renumbering through a global pointer to the current material, and the final ones find
 * outputs and inputs in the handle. A material that fails on its own is marked broken while the
 * others go on.
 */
#include "Runtime/Textures/Substance/SubstanceLinking.h"

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Substance/ProceduralMaterial.h"
#include "Runtime/Textures/Substance/ProceduralTexture.h"
#include "Runtime/Textures/Substance/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
ProceduralMaterial* gMaterialBeingPacked = nullptr;

// The callback is given no material, so it uses the global, which is null again once the packing
// loop has ended. The match is made on the package identifier, which stays as it was: a texture
// with package identifier 40 renumbered to 41 keeps 40 and works with 41. Kind 0 concerns
// textures, kind 1 inputs; other kinds and unknown identifiers change nothing.
void IdentifierChanged(SubstanceLinkerHandle*, unsigned kind, unsigned oldIdentifier, unsigned newIdentifier)
{
    ProceduralMaterial* material = gMaterialBeingPacked;
    if (material == nullptr)
        return;
    if (kind == 0)
    {
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr && texture->GetPackageIdentifier() == oldIdentifier)
            {
                texture->SetWorkingIdentifier(newIdentifier);
                return;
            }
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : material->GetInputs())
            if (input.internalIdentifier == oldIdentifier)
            {
                input.linkedIdentifier = newIdentifier;
                return;
            }
    }
}

// A format without a case of its own is rendered as RGBA8. The alpha-first order of ARGB32 is made
// in ShuffleOutputs by rotating the channels, not here.
int KitPixelFormat(int outputFormat)
{
    switch (outputFormat)
    {
    case 12: return kSubstancePixelDXT5;
    case 33: return kSubstancePixelPVRTC4;
    case 34: return kSubstancePixelETC1;
    default: return kSubstancePixelRGBA8;
    }
}

void Break(ProceduralMaterial* material)
{
    material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagBroken);
}

void BreakAll(std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        Break(material);
}

// The caller owns the copy, and null means the allocation failed. Copying lets the linked bytes
// outlive the linker that produced them.
std::uint8_t* CopyLinkedData(const void* data, std::size_t size)
{
    std::uint8_t* copy = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED_NULL(kMemSubstance, size, 32));
    if (copy != nullptr)
        std::memcpy(copy, data, size);
    return copy;
}

// PackSubstances turns these two inputs into constants for materials with kFlagFixedSizeAndSeed,
// and for the same materials accepts that the linked handle does not list them.
bool IsFixedInput(const SubstanceInput& input)
{
    return input.name == "$outputsize" || input.name == "$randomseed";
}

// Reads the inputs' package identifiers through a link of the package alone.
bool LearnInputIdentifiers(ProceduralMaterial& material, SubstanceEngineContext* engine)
{
    // This context gets no identifier callback, so the link made here does not renumber anything
    // in the material being packed.
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    const void* data = nullptr;
    std::size_t size = 0;
    SubstanceArchive* package = material.GetPackage();
    // Each step runs only if those before it succeeded, so after a failure the later pointers are
    // still null and the releases below free just what was made.
    bool ok = package != nullptr &&
        substanceLinkerContextInit(&context, kSubstanceLinkerApiVersion, kSubstanceLinkerTarget) == kSubstanceSuccess &&
        substanceLinkerHandleInit(&linker, context) == kSubstanceSuccess &&
        substanceLinkerHandlePushAssemblyMemory(linker, package->GetPackageData(), package->GetPackageSize()) == kSubstanceSuccess &&
        substanceLinkerHandleLink(linker, &data, &size) == kSubstanceSuccess;
    SubstanceHandle* handle = nullptr;
    if (ok && substanceHandleInit(&handle, engine, data, size, nullptr) == kSubstanceSuccess)
    {
        for (SubstanceInput& input : material.GetInputs())
        {
            SubstanceInputDescription description{};
            // internalIndex is used here as the position in the package linked alone;
            // PackSubstances later overwrites it with the position in the linked handle, so the
            // identifiers have to be learned before that.
            if (substanceHandleGetInputDesc(handle, input.internalIndex, &description) == kSubstanceSuccess)
                input.internalIdentifier = description.identifier;
        }
        substanceHandleRelease(handle);
    }
    if (linker != nullptr)
        substanceLinkerHandleRelease(linker);
    if (context != nullptr)
        substanceLinkerContextRelease(context);
    return ok;
}
} // namespace

SubstanceArchive::SubstanceArchive(MemLabelId label) : NamedObject(label) {}

SubstanceArchive::~SubstanceArchive()
{
    FreeCache();
}

void SubstanceArchive::FreeCache()
{
    for (auto& [name, cached] : m_Cache)
        ORVEL_FREE(kMemSubstance, cached.data);
    m_Cache.clear();
}

SubstanceArchive* SubstanceArchive::Produce(MemLabelId label)
{
    return ProduceProceduralObject<SubstanceArchive>(label);
}

void SubstanceArchive::SetPackageData(const std::uint8_t* data, std::size_t size)
{
    m_Data.assign(data, data + size);
    FreeCache();
}

template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    TransferNamedObjectPart(*this, transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Data, "m_PackageData");
        if constexpr (TransferFunction::IsReading())
            FreeCache();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)

std::uint8_t* SubstanceArchive::GetLinkedData(const std::string& prototype, std::size_t* size) const
{
    // The block stays the cache's property: a caller may use it but not free it. `size` may be
    // null, and is left unchanged when there is no entry.
    auto found = m_Cache.find(prototype);
    if (found == m_Cache.end())
        return nullptr;
    if (size != nullptr)
        *size = found->second.size;
    return found->second.data;
}

// An existing entry is refused, not replaced, since a handle record can point straight at its
// block. On false, PackSubstances falls back to a copy of its own.
bool SubstanceArchive::SaveLinkedData(const std::string& prototype, const void* data, std::size_t size)
{
    if (m_Cache.count(prototype))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    std::uint8_t* copy = CopyLinkedData(data, size);
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    m_Cache[prototype] = { copy, size };
    return true;
}

// Stops at the first null texture or kit failure. Textures before that point already carry new
// identifiers, so PackSubstances breaks the whole material on false.
bool ShuffleOutputs(SubstanceLinkerHandle* linker, const std::vector<ProceduralTexture*>& textures,
    std::vector<SubstanceInput>& inputs)
{
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            return false;
        // The working identifier is about to become the shuffle's, so the output that feeds it is
        // remembered first: with 41 working and 90 returned by the kit, the source stays 41 and
        // the working identifier becomes 90.
        texture->SetSourceOutputIdentifier(texture->GetWorkingIdentifier());
        texture->SetTextureFlags(texture->GetTextureFlags() & ~std::uint32_t(ProceduralTexture::kFlagAlteredByInput));
        const std::uint32_t source = texture->GetWorkingIdentifier();
        SubstanceShuffleBlock block{};
        const ProceduralTexture* alphaSibling = nullptr;
        // Source channel 1 fills the first three channels with the pair 1, 0 in place of the plain
        // 0, 1, and the last comes from source channel 0. useLevels is set just in the two cases
        // that use a reversed pair.
        if (texture->GetLightmapFormat() == 3)
        {
            for (int c = 0; c < 3; ++c)
                block.channels[c] = { source, 1, 1.0f, 0.0f };
            block.channels[3] = { source, 0, 0.0f, 1.0f };
            block.useLevels = 1;
        }
        else if (texture->GetLightmapFormat() == 4)
        {
            block.channels[0] = { source, 0, 0.0f, 1.0f };
            block.channels[1] = { source, 1, 1.0f, 0.0f };
            block.channels[2] = { source, 2, 0.0f, 1.0f };
            block.channels[3] = { source, 3, 0.0f, 1.0f };
            block.useLevels = 1;
        }
        else
        {
            for (int c = 0; c < 3; ++c)
                block.channels[c] = { source, c, 0.0f, 1.0f };
            // The last channel is the source's own channel 3, or channel 0 for usage type 5. A
            // non-zero alpha source overrides this with channel 0 of the first other texture whose
            // usage type matches; without a match the value set here stands.
            block.channels[3] = { source, texture->GetUsageType() == 5 ? 0 : 3, 0.0f, 1.0f };
            if (texture->GetAlphaSource() != 0)
                for (const ProceduralTexture* sibling : textures)
                    if (sibling != nullptr && sibling != texture && sibling->GetUsageType() == texture->GetAlphaSource())
                    {
                        block.channels[3] = { sibling->GetWorkingIdentifier(), 0, 0.0f, 1.0f };
                        alphaSibling = sibling;
                        break;
                    }
        }
        // ARGB32 output wants alpha first.
        if (texture->GetOutputFormat() == kTexFormatARGB32)
            std::rotate(std::begin(block.channels), std::begin(block.channels) + 3, std::end(block.channels));
        std::uint32_t shuffled = 0;
        if (substanceLinkerHandleCreateOutputCompShuffle(linker, &shuffled, KitPixelFormat(texture->GetOutputFormat()), 0, 2,
                &block) != kSubstanceSuccess)
            return false;
        texture->SetWorkingIdentifier(shuffled);
        // A texture that borrows its alpha changes when the lender does. If an input alters
        // package identifier 7 and texture 5 takes its alpha from 7, then 5 joins the input's set
        // and texture 5 gets the flag.
        for (SubstanceInput& input : inputs)
        {
            if (input.alteredTexturesUID.count(texture->GetPackageIdentifier()))
                texture->SetTextureFlags(texture->GetTextureFlags() | ProceduralTexture::kFlagAlteredByInput);
            if (alphaSibling != nullptr && input.alteredTexturesUID.count(alphaSibling->GetPackageIdentifier()))
            {
                input.alteredTexturesUID.insert(texture->GetPackageIdentifier());
                texture->SetTextureFlags(texture->GetTextureFlags() | ProceduralTexture::kFlagAlteredByInput);
            }
        }
    }
    return true;
}

void PackSubstances(std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    Mutex::AutoLock inputLock(GetSubstanceInputMutex());
    SubstanceSystem* system = GetSubstanceSystem();
    SubstanceEngineContext* engine = system != nullptr ? system->GetEngineContext() : nullptr;
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    // Works after a partial setup too. The linker goes first because it was made from the context.
    auto releaseLinker = [&] {
        if (linker != nullptr)
            substanceLinkerHandleRelease(linker);
        if (context != nullptr)
            substanceLinkerContextRelease(context);
        linker = nullptr;
        context = nullptr;
    };
    if (engine == nullptr ||
        substanceLinkerContextInit(&context, kSubstanceLinkerApiVersion, kSubstanceLinkerTarget) != kSubstanceSuccess ||
        substanceLinkerContextSetCallback(context, kSubstanceCallbackIdentifierChanged, &IdentifierChanged) != kSubstanceSuccess ||
        substanceLinkerHandleInit(&linker, context) != kSubstanceSuccess)
    {
        ErrorString("Failed to initialize substance linker");
        BreakAll(materials);
        releaseLinker();
        return;
    }

    std::vector<ProceduralMaterial*> packed;
    for (ProceduralMaterial* material : materials)
    {
        if (material->IsBroken())
            continue;
        gMaterialBeingPacked = material;
        // Starts again from the package identifiers, so a material packed before does not carry
        // numbers from an old link. The callback then changes those that the linker renumbers.
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr)
                texture->SetWorkingIdentifier(texture->GetPackageIdentifier());
        std::vector<SubstanceInput>& inputs = material->GetInputs();
        // A 0 in the first input is taken to mean that no identifiers have been learned yet; they
        // are then read for all inputs through a separate link of the package.
        if (!inputs.empty() && inputs.front().internalIdentifier == 0 && !LearnInputIdentifiers(*material, engine))
        {
            ErrorStringObject("Failed to initialize substance linker", material);
            Break(material);
            continue;
        }
        for (SubstanceInput& input : inputs)
            input.linkedIdentifier = input.internalIdentifier;
        SubstanceArchive* package = material->GetPackage();
        if (package == nullptr)
        {
            Break(material);
            continue;
        }
        // Materials that share a package push it once per linker. The flag lasts for this link
        // only, so each way out after this loop has to call clearPushed.
        if (!package->m_Pushed)
        {
            if (substanceLinkerHandlePushAssemblyMemory(linker, package->GetPackageData(), package->GetPackageSize()) !=
                kSubstanceSuccess)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", material);
                Break(material);
                continue;
            }
            package->m_Pushed = true;
        }
        if (!ShuffleOutputs(linker, material->GetTextures(), inputs))
        {
            ErrorStringObject("Failed to pack substance (ShuffleOutputs)", material);
            Break(material);
            continue;
        }
        if ((material->GetFlags() & ProceduralMaterial::kFlagFixedSizeAndSeed) != 0)
            for (const SubstanceInput& input : inputs)
                if (IsFixedInput(input) &&
                    substanceLinkerHandleSetInputConstant(linker, input.linkedIdentifier, input.scalar) != kSubstanceSuccess)
                    break;
        packed.push_back(material);
    }
    gMaterialBeingPacked = nullptr;

    // Goes through `materials`, not `packed`, because a material can push its package, fail
    // afterwards and be left out of `packed`.
    auto clearPushed = [&] {
        for (ProceduralMaterial* material : materials)
            if (material->GetPackage() != nullptr)
                material->GetPackage()->m_Pushed = false;
    };
    if (!packed.empty() && substanceLinkerHandleSelectOutputs(linker, 2, 0) != kSubstanceSuccess)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        BreakAll(packed);
        packed.clear();
    }
    // Runs backwards so that erasing an entry moves only entries already handled: with three
    // materials and a failure at 1, entry 2 slides to 1 and the loop goes on at 0. The break is
    // needed because packed[i] is no longer the failed material. Textures need no null test, as
    // ShuffleOutputs has refused materials that have a null one.
    for (std::size_t i = packed.size(); i-- > 0;)
        for (ProceduralTexture* texture : packed[i]->GetTextures())
            if (substanceLinkerHandleSelectOutputs(linker, 1, texture->GetWorkingIdentifier()) != kSubstanceSuccess)
            {
                ErrorStringObject("Failed to pack substance (Substance_Linker_Select_Select)", packed[i]);
                Break(packed[i]);
                packed.erase(packed.begin() + std::ptrdiff_t(i));
                break;
            }
    if (packed.empty())
    {
        clearPushed();
        releaseLinker();
        return;
    }

    SubstanceHandleRecord* record = ORVEL_NEW(SubstanceHandleRecord, kMemSubstance)();
    // The cache key is one material's prototype name, so linked data is cached or reused only when
    // that material is alone in the link.
    ProceduralMaterial* single = packed.size() == 1 ? packed.front() : nullptr;
    const bool shared = single != nullptr && (single->GetFlags() & ProceduralMaterial::kFlagSharedLinkedData) != 0;
    std::size_t cachedSize = 0;
    std::uint8_t* cached = shared ? single->GetPackage()->GetLinkedData(single->GetPrototypeName(), &cachedSize) : nullptr;
    // A cache hit saves the link and the copy, but not the pushes and shuffles above: they gave
    // the textures and inputs the identifiers by which they are found in the handle.
    if (cached != nullptr)
    {
        record->linkedData = cached;
        record->linkedSize = cachedSize;
        // Leaves the bytes with the package's cache, so freeRecord must not free them.
        record->dataIsCached = true;
    }
    else
    {
        const void* data = nullptr;
        std::size_t size = 0;
        if (substanceLinkerHandleLink(linker, &data, &size) != kSubstanceSuccess)
        {
            ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", packed.front());
            BreakAll(packed);
            ORVEL_DELETE(record, kMemSubstance);
            clearPushed();
            releaseLinker();
            return;
        }
        SubstanceArchive* package = shared ? single->GetPackage() : nullptr;
        if (package != nullptr && package->SaveLinkedData(single->GetPrototypeName(), data, size))
        {
            record->linkedData = package->GetLinkedData(single->GetPrototypeName(), &record->linkedSize);
            record->dataIsCached = true;
        }
        else
        {
            if (package != nullptr)
                WarningString(std::string("Failed to save SBSBIN data for material ") + single->GetName());
            record->linkedData = CopyLinkedData(data, size);
            record->linkedSize = size;
            if (record->linkedData == nullptr)
            {
                ErrorString("Could not allocate memory for Substance linked data");
                BreakAll(packed);
                ORVEL_DELETE(record, kMemSubstance);
                clearPushed();
                releaseLinker();
                return;
            }
        }
    }
    // The linker may go only now that the linked bytes are cached or copied.
    clearPushed();
    releaseLinker();

    // The handle was made on linkedData, so it is released before those bytes are freed.
    auto freeRecord = [&] {
        if (record->handle != nullptr)
            substanceHandleRelease(record->handle);
        if (!record->dataIsCached)
            ORVEL_FREE(kMemSubstance, record->linkedData);
        ORVEL_DELETE(record, kMemSubstance);
    };
    if (substanceHandleInit(&record->handle, engine, record->linkedData, record->linkedSize, nullptr) != kSubstanceSuccess)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", packed.front());
        BreakAll(packed);
        record->handle = nullptr;
        freeRecord();
        return;
    }
    for (ProceduralMaterial* material : packed)
    {
        bool ok = true;
        for (SubstanceInput& input : material->GetInputs())
        {
            std::int64_t found = -1;
            SubstanceInputDescription description{};
            // The search ends when the kit refuses an index past the last input. With identifiers
            // 10, 11 and 12 in the handle, a linked identifier of 11 gives index 1; an absent one
            // gives 0xFFFFFFFF, which RenderOutputs skips.
            for (unsigned index = 0; substanceHandleGetInputDesc(record->handle, index, &description) == kSubstanceSuccess; ++index)
                if (description.identifier == input.linkedIdentifier)
                {
                    found = index;
                    break;
                }
            input.internalIndex = found >= 0 ? std::uint32_t(found) : 0xFFFFFFFFu;
            const bool allowedMissing =
                (material->GetFlags() & ProceduralMaterial::kFlagFixedSizeAndSeed) != 0 && IsFixedInput(input);
            if (found < 0 && !allowedMissing)
                ok = false;
        }
        if (!ok)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material);
            Break(material);
            continue;
        }
        material->JoinHandleRecord(record);
    }
    // A count of zero means that no material took the record, each having failed its input lookup,
    // so it has to be freed here.
    if (record->referenceCount == 0)
        freeRecord();
}
