/*
 * Builds on Texture2D to hold six equal square images and send them to the device as one cube
 * texture. InitCubemap checks the shape before allocating; UploadTexture checks it again, because
 * the data may have been set up another way, then uploads and frees the memory copy if the texture
 * is not readable. RebuildMipMap must run while that copy still exists.
 */
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64. Zero and
// negative sides are refused first.
bool IsPowerOfTwoSide(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}
} // namespace

Cubemap::Cubemap(MemLabelId label)
    : Texture2D(label), m_SourceTextures(6)
{
}

Cubemap::~Cubemap()
{
}

bool Cubemap::InitCubemap(int width, int height, int format, int flags)
{
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height))
    {
        ErrorStringObject("Texture has non-power of two size", this);
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", this);
        return false;
    }
    // Width is passed for both sides, which the checks above have shown to be equal.
    return InitTexture(width, width, format, flags, 6);
}

void Cubemap::UploadTexture(bool dirty)
{
    if (GetGraphicsCaps().maxCubeMapSize <= 0)
        return;
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != 6)
    {
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", this);
        return;
    }
    if (m_Data == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (device == nullptr)
        return;
    // The first upload sets the flag even if the caller reports no change.
    const std::uint32_t flags = (dirty || !m_TextureUploaded) ? 1u : 0u;
    device->LoadTextureCube(m_TexID, 4, m_Data, m_CompleteImageSize, GetGLWidth(), m_TextureFormat, CountMipmaps(),
        flags, GetActiveTextureColorSpace());
    // Overrides whatever wrap mode was set before, on every upload.
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_TextureUploaded = true;
    // After this a further upload finds no data and logs, until the pixels are loaded again.
    if (!m_IsReadable)
    {
        FreeImageData();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    if (m_Data == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    if (m_ImageCount != 6)
    {
        ErrorStringObject("Cubemap must have 6 faces", this);
        return;
    }
    // Faces are filtered separately, so no texel mixes with a neighbouring face. The levels of a
    // face lie directly behind its top level.
    for (int face = 0; face < 6; ++face)
        GenerateMipLevels(GetImageData(face), m_Width, m_Width, 1, m_TextureFormat);
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    // The base fields come first; this order is part of the serialized layout.
    TransferTexture2D(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

Object* Cubemap::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<Cubemap>(label);
}

void Cubemap::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Cubemap), sizeof(Cubemap), &Cubemap::CreateInstance);
}

void RegisterClass_Cubemap()
{
    RegisterClassCallbacks(ClassID(Cubemap), &Cubemap::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(Cubemap);
