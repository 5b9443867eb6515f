#pragma once
// ProceduralMaterial (class 185): a material whose textures the procedural-texture kit renders
// from a package and the material's named inputs. It owns the inputs, the list of its procedural
// textures and its share of a kit-handle record (materials linked together share one), and it
// decides when it is generated (its loading behaviour); the processing system does the queueing.
//
// Threads: inputs are read and written only under the process-wide input mutex (the worker reads
// them while rendering). Construction reads the system's load batch and destruction tells the
// system, both only when a system exists.
//
// Stored form: the material part, the size, the texture references, flags, loading behaviour, the
// package reference, the inputs, the prototype name, the animation rate and the hash. Reading
// clears flag 0x1 and each input's flag 0x4, marks every input for the kit handle again (0x8),
// and gives an empty prototype name the material's name.
//
// Values are normalised before they are stored: enumerations keep a value only when it is one of
// their items; integer inputs are rounded, clamped when the input asks for it; NaN and values
// beyond the integer range are clamped before any conversion (NaN takes the minimum).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Substance/SubstanceSystem.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ProceduralTexture;
class SubstanceArchive;
class Texture2D;
struct SubstanceHandle;

struct SubstanceEnumItem
{
    std::int32_t value = 0;
    std::string text;

    static constexpr bool kMightContainPPtr = false;
    DECLARE_TRANSFER_TYPE(SubstanceEnumItem)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

// The material's content hash ("Hash128", sixteen bytes stored one by one).
struct Hash128
{
    std::uint8_t bytes[16] = {};

    static constexpr bool kMightContainPPtr = false;
    DECLARE_TRANSFER_TYPE(Hash128);
};

struct SubstanceInput
{
    enum
    {
        kTypeEnumeration = 7,
        kTypeImage = 8,
        kInternalTypeImage = 5,
        kFlagClearedOnRead = 0x4,
        kFlagValueStored = 0x2,
        kFlagSendToHandle = 0x8,
        kFlagClamp = 0x10,
    };
    std::string name;
    std::string label;
    std::string group;
    std::int32_t type = 1;
    float scalar[4] = { 0, 0, 0, 0 };
    std::int32_t texture = 0;
    std::int32_t internalType = 0;
    std::uint32_t internalIndex = 0;
    std::uint32_t internalIdentifier = 0;
    std::uint32_t linkedIdentifier = 0;
    float minimum = -3.402823466e+38f;
    float maximum = 3.402823466e+38f;
    float step = 0.0f;
    std::vector<SubstanceEnumItem> enumValues;
    std::uint32_t flags = kFlagSendToHandle;
    std::set<std::uint32_t> alteredTexturesUID;

    // Number of numeric components of the kit's value type (0: none).
    int ComponentCount() const;
    // The stored form ("SubstanceInput"); reading marks the value for the kit handle again.
    DECLARE_TRANSFER_TYPE(SubstanceInput);
    bool IsIntegerType() const;
    void ClampValue(SubstanceInputValue& value) const;
};

// One image input of a material (an input of the kit's image type), in input order: the texture
// its value names and the working copy the worker hands to the kit. The copy is made on the main
// thread (where textures may be read) whenever the texture is resolved or a new one is asked for;
// the worker only reads it, under the input mutex, and hands it to the kit handle, which keeps
// a copy of its own. The entry goes with the material. Copying on the main thread rather than in
// the worker is what keeps the worker from reading a texture that a script destroys meanwhile.
struct SubstanceImageInput
{
    Texture2D* source = nullptr;
    // The pixels of `copiedTexture` (instance ID), as 32-bit RGBA, bottom row first.
    std::unique_ptr<OwnedImage> copy;
    std::int32_t copiedTexture = 0;
};

// The kit handle shared by materials linked together.
struct SubstanceHandleRecord
{
    std::uint8_t* linkedData = nullptr;  // owned unless it is the package's cached copy
    std::size_t linkedSize = 0;
    SubstanceHandle* handle = nullptr;
    bool dataIsCached = false;
    int referenceCount = 0;
};

class ProceduralMaterial : public Material
{
    DECLARE_OBJECT_CLASS(ProceduralMaterial, Material)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kFlagAnimated = 0x4,
        kFlagNeedsOwnTextures = 0x8,
        kFlagFixedSizeAndSeed = 0x20,
        kFlagGenerateWhilePlaying = 0x40,
        kFlagSharedLinkedData = 0x80,
        kFlagBroken = 0x800,
        kFlagKeepReadablePixels = 0x1000,
    };

    explicit ProceduralMaterial(MemLabelId label);
    ~ProceduralMaterial() override;

    static ProceduralMaterial* Produce(MemLabelId label);
    ProceduralMaterial* Clone();

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ThreadAwake() override;
    // threaded: on the loading thread, where references resolve only to objects in memory of
    // the expected class and image inputs are not copied yet.
    void ResolveReferences(bool threaded = false);

    // After a quality change or a device reset, every live procedural material (in instance-ID
    // order) shows its textures again: materials that are not generated at run time (loading
    // behaviour 3), and all of them when only unloading, unload and re-upload their textures;
    // the others are generated again. Waits for the work it starts.
    static void ReloadAll(bool unload, bool reload);

    SubstanceHandle* GetKitHandle() const { return m_HandleRecord != nullptr ? m_HandleRecord->handle : nullptr; }
    SubstanceHandleRecord* GetHandleRecord() const { return m_HandleRecord; }
    void JoinHandleRecord(SubstanceHandleRecord* record);
    void ReleaseHandle();

    void RebuildTextures();
    void RecreateTexturesAndQueue();
    void SetInputQueued(const std::string& name, const SubstanceInputValue& value);
    void SetInputDirect(const std::string& name, const SubstanceInputValue& value);
    void UpdateAnimation(float time);

    std::uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(std::uint32_t flags) { m_Flags = flags; }
    bool IsBroken() const { return (m_Flags & kFlagBroken) != 0; }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    int GetLoadStamp() const { return m_LoadStamp; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int milliseconds) { m_AnimationUpdateRate = milliseconds; }
    float GetLastAnimationTime() const { return m_LastAnimationTime; }
    void SetLastAnimationTime(float time) { m_LastAnimationTime = time; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }

    SubstanceArchive* GetPackage() const { return m_Package; }
    void SetPackage(SubstanceArchive* package);
    std::int32_t GetPackageID() const { return m_SubstancePackage.GetInstanceID(); }
    std::int32_t GetWidth() const { return m_Width; }
    std::int32_t GetHeight() const { return m_Height; }
    void SetSize(std::int32_t width, std::int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    const Hash128& GetHash() const { return m_Hash; }
    void SetHash(const Hash128& hash) { m_Hash = hash; }
    // One entry per input of the kit's image type, in input order (under the input mutex).
    const std::vector<SubstanceImageInput>& GetImageInputs() const { return m_ImageInputs; }
    // The image input's working copy for the texture its input now names, or null when the input
    // names none or no copy of that texture exists (the worker then leaves the kit's image).
    const SubstanceImageInput* FindImageCopy(const SubstanceInput& input) const;
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    const SubstanceInput* FindInput(const std::string& name) const;
    // Texture instance IDs, as stored; the resolved textures follow them (null where missing).
    std::vector<std::int32_t>& GetTextureIDs() { return m_Textures; }
    const std::vector<ProceduralTexture*>& GetTextures() const { return m_ResolvedTextures; }
    void AddTexture(ProceduralTexture& texture);
    // A texture of the material is being destroyed: the material keeps no pointer to it.
    void ForgetTexture(const ProceduralTexture& texture);

private:
    // Copies the texture an image input names into its working copy (main thread).
    void CopyImageInput(SubstanceImageInput& entry, std::int32_t textureID);
    int ImageInputOrdinal(const SubstanceInput& input) const;

    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_Package = nullptr;
    SubstanceHandleRecord* m_HandleRecord = nullptr;
    std::string m_PrototypeName;
    std::int32_t m_Width = 9;
    std::int32_t m_Height = 9;
    std::vector<std::int32_t> m_Textures;
    std::vector<ProceduralTexture*> m_ResolvedTextures;
    std::vector<SubstanceInput> m_Inputs;
    Hash128 m_Hash;
    std::vector<SubstanceImageInput> m_ImageInputs;
    std::int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    std::uint32_t m_Flags = 0;
    std::int32_t m_LoadingBehavior = 1;
    std::int32_t m_LoadStamp = 0;
};
