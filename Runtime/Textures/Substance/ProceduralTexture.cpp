/*
 * Moves a texture on the device between three images: a one-pixel placeholder, baked pixels, and
 * the kit's generated output. Loading and re-uploading choose between the first two, while
 * UploadSubstanceOutput takes the third and replaces whatever is shown. The upload paths share the
 * upload state, the on-device flag and the recorded size, mip count and format, and the record
 * tells the next generated image whether the device texture can be kept. A replacement texture
 * also takes over its predecessor's material properties, at its first generated upload.
 */
#include "Runtime/Textures/Substance/ProceduralTexture.h"

#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Substance/ProceduralMaterial.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// At this limit and four bytes a pixel, the top level takes 400,000,000 bytes and a full chain
// about 533 million, which still fits a signed 32-bit count.
constexpr int kMaxSide = 10000;
}

ProceduralTexture::ProceduralTexture(MemLabelId label) : Texture(label) {}

ProceduralTexture::~ProceduralTexture()
{
    // Only what is in memory: a destructor loads nothing.
    if (m_Material == nullptr && m_SubstanceMaterial.GetInstanceID() != 0)
        m_Material = dynamic_cast<ProceduralMaterial*>(Object::IDToPointer(m_SubstanceMaterial.GetInstanceID()));
    // The system is told while m_Material is still set; the material drops its pointer afterwards,
    // and the device texture goes last.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->OnTextureDestroyed(*this);
    if (m_Material != nullptr)
        m_Material->ForgetTexture(*this);
    UnloadFromGfxDevice(false);
}

void ProceduralTexture::ForgetOwner(const ProceduralMaterial& material)
{
    // A material that is not the owner changes nothing. The stored reference keeps its ID, so only
    // the direct pointer is cut.
    if (m_Material == &material)
        m_Material = nullptr;
}

ProceduralTexture* ProceduralTexture::Produce(MemLabelId label)
{
    return ProduceProceduralObject<ProceduralTexture>(label);
}

// Carries over the identity and format choices but neither the baked pixels nor the recorded
// image, so the result starts with nothing to show until it is awakened or receives an output.
ProceduralTexture* ProceduralTexture::CreateReplacement(ProceduralTexture& old, ProceduralMaterial* material)
{
    ProceduralTexture* texture = Produce(old.GetMemoryLabel());
    texture->m_SubstanceMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    texture->m_Material = material;
    texture->m_SubstanceTextureUID = old.m_SubstanceTextureUID;
    texture->m_Type = old.m_Type;
    texture->m_AlphaSource = old.m_AlphaSource;
    texture->m_Format = old.m_Format;
    texture->m_OutputFormat = old.m_OutputFormat;
    // RepointMaterialProperties later finds the properties to move by this device ID, so it has to
    // be taken from the old texture here.
    texture->m_ReplacedTextureID = old.GetTextureID();
    texture->SetName(old.GetName());
    texture->m_TextureFlags |= kFlagRepointMaterial;
    texture->SetLightmapFormat(old.GetLightmapFormat());
    return texture;
}

void ProceduralTexture::ChooseOutputFormat()
{
    // Depends only on the stored format word, so running it from both ThreadAwake and
    // AwakeAfterLoad gives the same answer. It must run again after m_Format changes, because
    // SetStoredFormat leaves m_OutputFormat alone.
    m_OutputFormat = m_Format != 0 ? kTexFormatRGBA32 : kTexFormatPVRTC_RGBA4;
    if (GetLightmapFormat() == 3)
        SetLightmapFormat(4);
}

void ProceduralTexture::ThreadAwake()
{
    ChooseOutputFormat();
}

void ProceduralTexture::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    // Resolving loads the material when it is not in memory yet.
    if ((mode & 2) == 0 && m_Material == nullptr && m_SubstanceMaterial.GetInstanceID() != 0)
        m_Material = dynamic_cast<ProceduralMaterial*>(PPtrDereference(m_SubstanceMaterial.GetInstanceID()));
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // States 0 and 1 (nothing, placeholder) give way to baked pixels; 3 and 4 (baked,
        // generated) stay. A re-read from disk therefore uploads only if the texture was unloaded
        // first, which resets the state to 0.
        if (m_UploadState < 2)
            UploadBaked();
    }
    else if (m_UploadState == kNothingUploaded)
        UploadPlaceholder();
    ChooseOutputFormat();
}

int ProceduralTexture::ColorSpaceWord() const
{
    return GetActiveColorSpace() == 1 ? GetStoredColorSpace() : 0;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    // The flag makes repeated calls free the texture once. The state is reset even without a
    // device, but the recorded size, mip count and format are not; ResetCurrentImage clears those.
    if ((m_TextureFlags & kFlagOnDevice) != 0)
        if (GfxDevice* device = GetGfxDeviceOrOverride())
            device->FreeTexture(GetTextureID());
    m_TextureFlags &= ~std::uint32_t(kFlagOnDevice);
    m_UploadState = kNothingUploaded;
}

void ProceduralTexture::UploadToGfxDevice()
{
    // Zero width means no baked image was ever described, so there is nothing to restore here.
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
        UploadBaked();
    else if (IsPersistent() && GetPersistentManagerPtr() != nullptr)
        // The baked pixels were dropped after their upload: the file has them (reading ends in
        // AwakeAfterLoad, which uploads them).
        GetPersistentManagerPtr()->ReloadFromDisk(this);
    if (m_UploadState == kNothingUploaded)
        // Nothing to read them from (or the file failed): the placeholder keeps the texture valid.
        UploadPlaceholder();
}

void ProceduralTexture::UploadPlaceholder()
{
    UnloadFromGfxDevice(false);
    GfxDevice* device = GetGfxDeviceOrOverride();
    // Without a device the state stays at kNothingUploaded, so a later awakening tries again.
    if (device == nullptr)
        return;
    static const std::uint8_t kPixel[4] = { 0xFF, 0x00, 0x00, 0xFF };
    device->LoadTexture2D(GetTextureID(), 2, kPixel, 4, 1, 1, kTexFormatARGB32, 1, 1, 0, GetLightmapFormat(), 0);
    m_LastUploadFlags = 1;
    m_TextureFlags |= kFlagOnDevice;
    m_UploadState = kPlaceholderUploaded;
    m_CurrentWidth = m_CurrentHeight = 1;
    m_CurrentMipCount = 1;
    m_CurrentFormat = kTexFormatARGB32;
    m_TextureSettings.Apply(GetTextureID(), 2, false, 0);
}

void ProceduralTexture::UploadBaked()
{
    const TextureParameters& p = m_BakedParameters;
    // The stored parameters come from a file: they must describe a chain the bytes hold whole.
    const bool sizeOk = p.width > 0 && p.height > 0 && p.width <= kMaxSide && p.height <= kMaxSide;
    const bool formatOk = IsValidTextureFormat(p.textureFormat);
    const int fullChain = sizeOk ? CalculateMipCount(p.width, p.height, 1) : 0;
    const bool mipsOk = p.mipLevels >= 1 && p.mipLevels <= fullChain;
    // The order matters: the byte size is computed only once size, format and mip count have
    // passed. For example, a 4 x 4 RGBA32 image with three levels needs 64 + 16 + 4 = 84 bytes; 83
    // are refused, and more are accepted.
    if (!sizeOk || !formatOk || !mipsOk ||
        std::int64_t(m_BakedData.size()) < std::int64_t(MipLevelsByteSize(p.width, p.height, p.textureFormat, p.mipLevels)))
    {
        ErrorStringObject("Procedural texture has baked data that does not match its size, mip levels and format", this);
        // Dropping the refused bytes keeps the next awakening from trying them and logging again.
        m_BakedData.clear();
        if (m_UploadState == kNothingUploaded)
            UploadPlaceholder();
        return;
    }
    UnloadFromGfxDevice(false);
    GfxDevice* device = GetGfxDeviceOrOverride();
    // The baked bytes are kept in this case, so they can still be uploaded once a device exists.
    if (device == nullptr)
        return;
    device->LoadTexture2D(GetTextureID(), 2, m_BakedData.data(), std::int32_t(m_BakedData.size()), p.width, p.height,
        p.textureFormat, p.mipLevels, 1, 0, GetLightmapFormat(), ColorSpaceWord());
    m_LastUploadFlags = 1;
    m_TextureFlags |= kFlagOnDevice;
    m_UploadState = kBakedUploaded;
    m_TextureSettings.Apply(GetTextureID(), 2, p.mipLevels != 1, ColorSpaceWord());
    m_CurrentWidth = p.width;
    m_CurrentHeight = p.height;
    m_CurrentMipCount = p.mipLevels;
    m_CurrentFormat = p.textureFormat;
    // The parameters stay: a nonzero width with no bytes is how UploadToGfxDevice knows the pixels
    // must be read from the file again.
    m_BakedData.clear();
}

void ProceduralTexture::SetOwner(ProceduralMaterial* material)
{
    // The first owner wins; another can be set only after ForgetOwner. Pointer and stored
    // reference change together.
    if (m_Material == nullptr)
    {
        m_Material = material;
        m_SubstanceMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    }
}

void ProceduralTexture::ResetCurrentImage()
{
    // Generated images of zero size are refused, so a zero record never matches one and the next
    // output re-creates the device texture.
    m_CurrentWidth = m_CurrentHeight = m_CurrentMipCount = 0;
    m_CurrentFormat = 48;
}

void ProceduralTexture::SetBakedData(const std::vector<std::uint8_t>& data, const TextureParameters& parameters)
{
    // Uploads nothing by itself; the pixels wait for the next awakening or UploadToGfxDevice.
    m_BakedData = data;
    m_BakedParameters = parameters;
}

void ProceduralTexture::SetPackageIdentifier(std::uint32_t identifier)
{
    // The identifier is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined. Package 0x12 with working identifier 0x34 gives 0x0000001200000034.
    m_SubstanceTextureUID = (std::uint64_t(identifier) << 32) | (m_SubstanceTextureUID & 0xFFFFFFFFull);
}

void ProceduralTexture::SetWorkingIdentifier(std::uint32_t identifier)
{
    m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | identifier;
}

void ProceduralTexture::SetStoredFormat(int format)
{
    m_Format = format == 1 ? 1 : 0;
}

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    TransferNamedObjectPart(*this, transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    // A remapping pass only needs object references, and the owner above is the one this class
    // adds.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
        transfer.Transfer(m_Type, "Type");
        transfer.Transfer(m_AlphaSource, "AlphaSource");
        // Normalised before the transfer for writing and after it for reading: a 7 is written as
        // 0, and a 7 that was read becomes 0.
        SetStoredFormat(m_Format);
        transfer.Transfer(m_Format, "Format");
        SetStoredFormat(m_Format);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_BakedData, "m_BakedData");
        transfer.Transfer(m_BakedParameters, "m_BakedParameters");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

void ProceduralTexture::UploadSubstanceOutput(SubstanceOutputImage& image)
{
    if (image.width == 0 || image.height == 0 || image.pixels == nullptr)
    {
        ErrorStringObject("Procedural texture output has no pixels; the texture keeps its image", this);
        return;
    }
    // Zero asks for the full chain, and the count is written back into the caller's image. The
    // minimum below relies on it being at least 1.
    if (image.mipCount == 0)
        image.mipCount = std::uint8_t(CalculateMipCount(image.width, image.height, 1));
    std::uint32_t uploadFlags = 0;
    // After the placeholder, a 256 x 256 output frees and re-creates the texture; a second one
    // with the same mip count and format overwrites it in place with flags 0.
    if (image.width != m_CurrentWidth || image.height != m_CurrentHeight || image.mipCount != m_CurrentMipCount ||
        m_OutputFormat != m_CurrentFormat)
    {
        UnloadFromGfxDevice(false);
        uploadFlags = 1;
    }
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (device == nullptr)
        return;
    const int bytes = MipLevelsByteSize(image.width, image.height, m_OutputFormat, image.mipCount);
    // Leaves at least one level: with three levels and a setting of 5, two are skipped.
    const int skip = std::min(Texture::GetMipSkipLevels(), int(image.mipCount) - 1);
    device->LoadTexture2D(GetTextureID(), 2, image.pixels, bytes, image.width, image.height, m_OutputFormat, image.mipCount,
        uploadFlags, skip, GetLightmapFormat(), ColorSpaceWord());
    m_LastUploadFlags = uploadFlags;
    m_TextureFlags |= kFlagOnDevice;
    m_CurrentWidth = image.width;
    m_CurrentHeight = image.height;
    m_CurrentMipCount = image.mipCount;
    m_CurrentFormat = m_OutputFormat;
    // Four bytes a pixel holds for these two formats only, so PVRTC output is never copied. The
    // cast makes the product a size_t.
    if (m_Material != nullptr && (m_Material->GetFlags() & ProceduralMaterial::kFlagKeepReadablePixels) != 0 &&
        (m_OutputFormat == kTexFormatRGBA32 || m_OutputFormat == kTexFormatARGB32))
    {
        m_BakedData.assign(image.pixels, image.pixels + std::size_t(image.width) * image.height * 4);
        m_BakedParameters = { image.width, image.height, image.mipCount, m_OutputFormat };
    }
    // Done after the upload, so the material switches only when the new texture has an image.
    if ((m_TextureFlags & kFlagRepointMaterial) != 0)
        RepointMaterialProperties();
    m_TextureSettings.Apply(GetTextureID(), 2, image.mipCount != 1, ColorSpaceWord());
    m_UploadState = kGeneratedUploaded;
}

void ProceduralTexture::RepointMaterialProperties()
{
    // The flag stays set here, so the next generated upload tries again.
    if (m_Material == nullptr)
        return;
    const Tintcraft::PropertySheet* sheet = m_Material->GetPropertySheet();
    if (sheet != nullptr)
    {
        // Names are gathered first so that SetTexture is not called on the material while its
        // sheet is being walked. Several properties may show the old texture, and all of them
        // move.
        std::vector<std::int32_t> names;
        for (const auto& [name, entry] : sheet->GetTexEnvs())
            if (entry.texEnv != nullptr && entry.texEnv->GetTextureID() == m_ReplacedTextureID)
                names.push_back(name);
        for (std::int32_t name : names)
            m_Material->SetTexture(FastPropertyName(name), this);
    }
    m_TextureFlags &= ~std::uint32_t(kFlagRepointMaterial);
}
