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
// Values are normalised before they are stored: enumerations keep a value only when it is one of
// their items; integer inputs are rounded, clamped when the input asks for it; NaN and values
// beyond the integer range are clamped before any conversion (NaN takes the minimum).

#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Substance/SubstanceSystem.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class ProceduralTexture;
class SubstanceArchive;
struct SubstanceHandle;

struct SubstanceEnumItem
{
    std::int32_t value = 0;
    std::string text;
};

struct SubstanceInput
{
    enum
    {
        kTypeEnumeration = 7,
        kTypeImage = 8,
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
    bool IsIntegerType() const;
    void ClampValue(SubstanceInputValue& value) const;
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
    int GetClassID() const override { return 185; }

    static ProceduralMaterial* Produce(MemLabelId label);
    ProceduralMaterial* Clone();

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ThreadAwake() override;
    void ResolveReferences();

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
    void SetPackage(SubstanceArchive* package) { m_Package = package; }
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    const SubstanceInput* FindInput(const std::string& name) const;
    // Texture instance IDs, as stored; the resolved textures follow them (null where missing).
    std::vector<std::int32_t>& GetTextureIDs() { return m_Textures; }
    const std::vector<ProceduralTexture*>& GetTextures() const { return m_ResolvedTextures; }
    void AddTexture(ProceduralTexture& texture);
    // A texture of the material is being destroyed: the material keeps no pointer to it.
    void ForgetTexture(const ProceduralTexture& texture);

private:
    SubstanceArchive* m_Package = nullptr;
    SubstanceHandleRecord* m_HandleRecord = nullptr;
    std::string m_PrototypeName;
    std::int32_t m_Width = 9;
    std::int32_t m_Height = 9;
    std::vector<std::int32_t> m_Textures;
    std::vector<ProceduralTexture*> m_ResolvedTextures;
    std::vector<SubstanceInput> m_Inputs;
    std::int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    std::uint32_t m_Flags = 0;
    std::int32_t m_LoadingBehavior = 1;
    std::int32_t m_LoadStamp = 0;
};
