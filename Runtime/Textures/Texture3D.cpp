/*
 * Keeps a volume image in main memory and mirrors it to a device texture. InitTexture sizes and
 * zeroes the memory copy, the caller fills it through GetImageData, and UpdateImageData optionally
 * rebuilds the smaller levels and uploads. Loading takes another path: Transfer reads the pixels
 * and AwakeAfterLoad uploads them. Both end in Upload, which quietly does nothing without pixels,
 * a device or volume support. m_TextureUploaded records whether the device texture exists, so
 * replacing the pixels also drops that texture.
 */
#include "Runtime/Textures/Texture3D.h"

#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// Zero passes, since 0 & -1 is 0. 64 & 63 is 0 and passes, while 96 & 95 leaves 64 and fails.
bool IsPowerOfTwoOrZero(int v)
{
    return v >= 0 && (v & (v - 1)) == 0;
}
} // namespace

bool DeviceSupportsVolumeTextures()
{
    return GetGraphicsCaps().has3DTexture;
}

Texture3D::Texture3D(MemLabelId label)
    : Texture(label)
{
}

Texture3D::~Texture3D()
{
    FreeData();
    Texture3D::ReleaseMainThreadResources();
}

// Returns an empty texture: without pixels the awake call returns early, so InitTexture and
// UpdateImageData must follow before anything reaches the device.
Texture3D* Texture3D::CreateFromCode()
{
    Texture3D* texture = NewObjectWithLabel<Texture3D>(kMemTexture);
    if (texture == nullptr)
        return nullptr;
    AllocateAndRegisterInstanceID(texture);
    texture->Reset();
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

void Texture3D::FreeData()
{
    FreeTextureImage(m_Data);
    m_Data = nullptr;
}

// Clears the flag even when no device is left to free the texture on, so a repeated call does
// nothing and the next Upload counts as a first one.
void Texture3D::DeleteGfxTexture()
{
    if (m_TextureUploaded)
        if (GfxDevice* device = GetGfxDeviceOrOverride())
            device->FreeTexture(m_TexID);
    m_TextureUploaded = false;
}

bool Texture3D::ReleaseMainThreadResources()
{
    DeleteGfxTexture();
    return Texture::ReleaseMainThreadResources();
}

void Texture3D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipCount(m_Width, m_Height, m_Depth) : 1;
}

// The checks and the allocation come before the first member changes, so a false return leaves the
// previous image and its device texture in place.
bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipMap)
{
    if (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height) || !IsPowerOfTwoOrZero(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", this);
        return false;
    }
    if (format > 9 || !IsValidTextureFormat(format))
    {
        ErrorStringObject("Invalid texture foramt for Texture3D", this);
        return false;
    }
    if (width >= 1025 || height >= 1025 || depth >= 1025)
    {
        ErrorStringObject("Texture3D has out of range widht / height / depth", this);
        return false;
    }
    const int bpp = GetBytesFromTextureFormat(format);
    const int levels = mipMap ? CalculateMipCount(width, height, depth) : 1;
    std::int64_t size = 0;
    // Each axis halves per level but stays at least 1: a 4x4x4 image with 4 bytes per pixel and
    // three levels takes 256 + 32 + 4 = 292 bytes. The sum is 64-bit because 1024x1024x1024 at 4
    // bytes is 4 GiB, which the INT_MAX test rejects without a log message.
    for (int i = 0; i < levels; ++i)
        size += std::int64_t(bpp) * std::max(1, width >> i) * std::max(1, height >> i) * std::max(1, depth >> i);
    if (size > INT_MAX)
        return false;
    std::uint8_t* data = AllocateTextureImage(size, format);
    if (data == nullptr)
        return false;
    std::memset(data, 0, std::size_t(size));
    FreeData();
    DeleteGfxTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipMap;
    m_Data = data;
    m_DataSize = std::uint32_t(size);
    // A size of zero passes the checks above, so the divisor is raised to 1.
    SetTexelSize(1.0f / float(std::max(width, 1)), 1.0f / float(std::max(height, 1)));
    return true;
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    // UpdateImageData still uploads after this error, with the smaller levels left as they were.
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    GenerateMipLevels(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::UpdateImageData(bool rebuildMipMaps)
{
    if (rebuildMipMaps)
        RebuildMipMap();
    Upload(false);
}

void Texture3D::Upload(bool dirty)
{
    if (!DeviceSupportsVolumeTextures() || m_Data == nullptr)
        return;
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (device == nullptr)
        return;
    // The last argument is 1 for a first or forced upload, and 0 when the device texture already
    // exists and only its pixels are sent again.
    device->LoadTexture3D(m_TexID, m_Data, m_Width, m_Height, m_Depth, m_Format, CountMipmaps(),
        (dirty || !m_TextureUploaded) ? 1u : 0u);
    ApplySettings();
    m_TextureUploaded = true;
}

// The pixels stay in m_Data, which lets UploadToGfxDevice recreate the texture later.
void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteGfxTexture();
}

void Texture3D::UploadToGfxDevice()
{
    Upload(true);
}

void Texture3D::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_Data == nullptr)
        return;
    Upload(false);
}

bool Texture3D::ExtractImage(ImageView& destination, int) const
{
    if (m_Data == nullptr)
        return false;
    // The view spans one width x height slice at the start of m_Data; the face argument is
    // ignored.
    destination.BlitFrom(ImageView(m_Width, m_Height, GetRowSize(m_Width, m_Format), m_Format, m_Data), kBlitFiltered);
    return true;
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    TransferNamedObjectPart(*this, transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Width, "m_Width", kReadOnlyField);
        transfer.Transfer(m_Height, "m_Height", kReadOnlyField);
        transfer.Transfer(m_Depth, "m_Depth", kReadOnlyField);
        UInt32 format = UInt32(m_Format);
        transfer.Transfer(format, "m_Format", kReadOnlyField);
        transfer.Transfer(m_MipMap, "m_MipMap", kReadOnlyField);
        transfer.Align();
        transfer.Transfer(m_DataSize, "m_DataSize", kReadOnlyField);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        unsigned byteCount = m_Data != nullptr ? m_DataSize : 0u;
        transfer.TransferTypeless(&byteCount, "image data", kHiddenField);
        if constexpr (TransferFunction::IsReading())
        {
            m_Format = std::int32_t(format);
            // The fields read above have already replaced the old size, so the old pixels and
            // device texture no longer match them.
            FreeData();
            DeleteGfxTexture();
            // The count must match the size read before it; otherwise the texture stays empty.
            if (byteCount == m_DataSize && byteCount != 0)
                m_Data = AllocateTextureImage(byteCount, m_Format);
            // Keeps GetDataSize and GetMemoryUsage at 0 while there are no pixels.
            if (m_Data == nullptr)
                m_DataSize = 0;
            transfer.TransferTypelessData(byteCount, m_Data);
            SetTexelSize(1.0f / float(std::max(m_Width, 1)), 1.0f / float(std::max(m_Height, 1)));
        }
        else
            transfer.TransferTypelessData(byteCount, m_Data);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)
