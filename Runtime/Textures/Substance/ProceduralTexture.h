#pragma once
// ProceduralTexture (class 186): a 2D texture whose image the procedural-texture kit renders for
// one output of a procedural material. It holds no decoded image of its own: it shows a 1 x 1
// placeholder until an image exists, can be filled from baked pixels stored with it, and
// otherwise uploads each generated image straight to the device. It also carries what linking
// needs: the output's package identifier, the working identifier linking changes, its usage type
// and its alpha source.
//
// Baked pixels are trusted only when their stored size, mip count and format pass the same
// checks as InitTexture and the bytes hold the whole chain; otherwise the texture logs an error
// and keeps the placeholder. Generated images of zero size are refused with an error.
//
// Stored form: the name, the owning material, the output's identifiers, usage type, alpha source
// and format word (anything but 0 and 1 reads and writes as 0), the sampling settings, the baked
// pixels with their parameters, and the lightmap-format and colour-space words. A texture whose
// baked pixels were uploaded (and dropped) reads them again from its file when it is next uploaded.
//
// Main thread only, except the destructor, which tells the processing system (when there is one)
// so its records of the material go first.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Textures/Substance/SubstanceSystem.h"
#include "Runtime/Textures/Texture.h"

#include <cstdint>
#include <vector>

class ProceduralMaterial;

struct TextureParameters
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t mipLevels = 0;
    std::int32_t textureFormat = 48;

    static constexpr bool kMightContainPPtr = false;
    DECLARE_TRANSFER_TYPE(TextureParameters)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

class ProceduralTexture : public Texture
{
    DECLARE_OBJECT_CLASS(ProceduralTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kFlagAlteredByInput = 0x1,
        kFlagOnDevice = 0x2,
        kFlagRepointMaterial = 0x4,
    };
    enum UploadState
    {
        kNothingUploaded = 0,
        kPlaceholderUploaded = 1,
        kBakedUploaded = 3,
        kGeneratedUploaded = 4,
    };

    explicit ProceduralTexture(MemLabelId label);
    ~ProceduralTexture() override;
    bool HasNoObjectReferences() const override { return false; }

    static ProceduralTexture* Produce(MemLabelId label);

    static ProceduralTexture* CreateReplacement(ProceduralTexture& old, ProceduralMaterial* material);

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ThreadAwake() override;

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageView&, int) const override { return false; }
    int GetDataWidth() const override { return m_CurrentWidth; }
    int GetDataHeight() const override { return m_CurrentHeight; }
    bool HasMipMap() const override { return m_CurrentMipCount != 1; }
    int CountMipmaps() const override { return m_CurrentMipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    void SetOwner(ProceduralMaterial* material);
    ProceduralMaterial* GetOwner() const { return m_Material; }
    // The owner is being destroyed.
    void ForgetOwner(const ProceduralMaterial& material);
    void ResetCurrentImage();
    // Takes the image (the caller frees its pixels afterwards).
    void UploadSubstanceOutput(SubstanceOutputImage& image);
    // Sets the baked pixels and their parameters (what a load would read).
    void SetBakedData(const std::vector<std::uint8_t>& data, const TextureParameters& parameters);
    const std::vector<std::uint8_t>& GetBakedData() const { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }

    std::uint64_t GetTextureUID() const { return m_SubstanceTextureUID; }
    std::uint32_t GetPackageIdentifier() const { return std::uint32_t(m_SubstanceTextureUID >> 32); }
    void SetPackageIdentifier(std::uint32_t identifier);
    std::uint32_t GetWorkingIdentifier() const { return std::uint32_t(m_SubstanceTextureUID); }
    void SetWorkingIdentifier(std::uint32_t identifier);
    std::uint32_t GetSourceOutputIdentifier() const { return m_SourceOutput; }
    void SetSourceOutputIdentifier(std::uint32_t identifier) { m_SourceOutput = identifier; }
    int GetUsageType() const { return m_Type; }
    void SetUsageType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    int GetStoredFormat() const { return m_Format; }
    // Values other than 0 and 1 are read as 0.
    void SetStoredFormat(int format);
    int GetOutputFormat() const { return m_OutputFormat; }
    std::uint32_t GetTextureFlags() const { return m_TextureFlags; }
    void SetTextureFlags(std::uint32_t flags) { m_TextureFlags = flags; }
    int GetUploadState() const { return m_UploadState; }
    int GetCurrentFormat() const { return m_CurrentFormat; }
    std::int32_t GetReplacedTextureID() const { return m_ReplacedTextureID; }
    // The upload flags of the last device upload (1: the device re-created the texture).
    std::uint32_t GetLastUploadFlags() const { return m_LastUploadFlags; }

private:
    void UploadPlaceholder();
    void UploadBaked();
    void RepointMaterialProperties();
    int ColorSpaceWord() const;
    void ChooseOutputFormat();

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Material = nullptr;
    std::uint64_t m_SubstanceTextureUID = 0;
    std::uint32_t m_SourceOutput = 0;
    std::int32_t m_Type = 0;
    std::int32_t m_AlphaSource = 0;
    std::uint32_t m_TextureFlags = 0;
    std::int32_t m_UploadState = kNothingUploaded;
    std::int32_t m_Format = 0;
    std::int32_t m_OutputFormat = 33;
    std::int32_t m_CurrentWidth = 0;
    std::int32_t m_CurrentHeight = 0;
    std::int32_t m_CurrentMipCount = 0;
    std::int32_t m_CurrentFormat = 48;
    std::vector<std::uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    std::int32_t m_ReplacedTextureID = 0;
    std::uint32_t m_LastUploadFlags = 0;
};
