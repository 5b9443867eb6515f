/*
 * Keeps a 2D texture's pixels in memory, converts them to a size and format the device can take,
 * and uploads them. Pixels arrive through InitTexture or the transfer code; UploadTexture then
 * sends them directly or builds resized copies, and frees the memory copy of a texture that is not
 * readable. Textures loaded on the loading thread wait in a mutex-guarded queue until a preload
 * step uploads them, and AwakeAfterLoad then skips the second upload. Images lie one after another
 * in memory, each with its own mip chain of m_CompleteImageSize bytes.
 */
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/ImageDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>
#include "Runtime/Misc/PreloadManager.h"

namespace
{
// Guards gUploadQueue, which the loading thread fills and the preload step empties. The destructor
// takes it as well, to remove its texture from the queue.
Mutex gUploadQueueMutex;
std::vector<Texture2D*> gUploadQueue;

// Above this many queued bytes the queue stays locked during the uploads.
const int kUploadQueueLockBytes = 0x80000;

// A power of two has a single bit set, so clearing the lowest one leaves 0: 8 & 7 is 0, while 6 &
// 5 is 4. Zero and negative sizes are refused.
bool IsPowerOfTwoSize(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Rounds up: 100 gives 128, 128 stays, 0 gives 1. The limit of 1 << 30 keeps the shift from
// overflowing.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// Exponent of the next power of two at or above v: 100 and 128 both give 7, 1 gives 0.
int Log2Ceil(int v)
{
    int log = 0;
    while ((1 << log) < v && log < 30)
        ++log;
    return log;
}

int ChainSize(int width, int height, int format, bool mipMap)
{
    return mipMap ? FullMipChainByteSize(width, height, format) : ImageByteSize(width, height, format);
}

// An upload record: an image set at some size and format, owned or borrowed.
struct UploadRecord
{
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int format = 0;
    int imageSize = 0;
    // Set when the record allocated its own data. A borrowed record points into the texture's
    // m_Data and must leave it alone on destruction.
    bool owned = false;

    ~UploadRecord()
    {
        if (owned)
            FreeTextureImage(data);
    }
};
} // namespace

std::uint8_t* AllocateTextureImage(std::int64_t bytes, int format)
{
    // The allocation is larger than the images by the format's byte count. The sum is made in 64
    // bits, so a size beyond INT_MAX is refused with null instead of wrapping.
    const std::int64_t total = bytes + GetBytesFromTextureFormat(format);
    if (bytes < 0 || total > INT_MAX)
        return nullptr;
    return static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED_NULL(kMemTexture, std::size_t(total), 32));
}

// Counterpart of AllocateTextureImage, with the same memory label; null is accepted.
void FreeTextureImage(std::uint8_t* data)
{
    if (data != nullptr)
        ORVEL_FREE(kMemTexture, data);
}

Texture2D::Texture2D(MemLabelId label)
    : Texture(label)
{
    // Second device name, for the copy that is padded instead of scaled. It stays 0 when there is
    // no device.
    if (GfxDevice* device = GetGfxDeviceOrOverride())
        m_UnscaledTexID = device->NewTextureID();
}

Texture2D::~Texture2D()
{
    {
        // Leaves the queue first, so a later drain does not meet a pointer to a destroyed texture.
        // The lock ends with the block, before the device work.
        Mutex::AutoLock lock(gUploadQueueMutex);
        gUploadQueue.erase(std::remove(gUploadQueue.begin(), gUploadQueue.end(), this), gUploadQueue.end());
    }
    FreeImageData();
    Texture2D::ReleaseMainThreadResources();
}

void Texture2D::FreeImageData()
{
    FreeTextureImage(m_Data);
    // The null pointer is what the other methods test to learn that no pixels are in memory.
    m_Data = nullptr;
}

void Texture2D::DeleteGfxTexture()
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    // Frees the device copies but keeps both IDs, so a later upload can use them again. The flags
    // are cleared even without a device, which makes the next upload count as a first one.
    if (m_TextureUploaded && device)
        device->FreeTexture(m_TexID);
    m_TextureUploaded = false;
    if (m_UnscaledUploaded && device)
        device->FreeTexture(m_UnscaledTexID);
    m_UnscaledUploaded = false;
}

bool Texture2D::ReleaseMainThreadResources()
{
    // Has to run before the IDs are given back, because freeing the copies still needs them.
    DeleteGfxTexture();
    if (m_UnscaledTexID != 0)
    {
        if (GfxDevice* device = GetGfxDeviceOrOverride())
            device->ReleaseTextureID(m_UnscaledTexID);
        m_UnscaledTexID = 0;
    }
    return Texture::ReleaseMainThreadResources();
}

void Texture2D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

int Texture2D::CountMipmaps() const
{
    // Counted from the device size, not the stored one: a 100 x 60 image padded to 128 x 64 has 8
    // levels on the device but 7 in memory.
    return m_MipMap ? CalculateMipCount(m_GLWidth, m_GLHeight, 1) : 1;
}

bool Texture2D::NonPowerOfTwoAllowed(bool mipMapped)
{
    const int npot = GetGraphicsCaps().npot;
    // Capability 0 allows no such sizes, 1 allows them without mips, and 2 allows them with mips
    // too.
    return mipMapped ? npot == 2 : npot > 0;
}

int Texture2D::GetGLSize(int size, bool mipMapped, int format)
{
    const int block = GetTextureFormatBlockSize(format);
    // Rounds up to whole blocks first: with a block of 4, size 5 becomes 8 and 100 stays 100. If
    // the device then needs a power of two, 100 becomes 128.
    const int rounded = (size + block - 1) / block * block;
    return NonPowerOfTwoAllowed(mipMapped) ? rounded : NextPowerOfTwo(rounded);
}

void Texture2D::ApplyPowerOfTwoRule()
{
    m_PowerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    // At capability 1 a texture of such a size gets clamp as its wrap mode, whatever was set
    // before. This needs the current size and mip flag, so callers set those first.
    if (!m_PowerOfTwo && !m_MipMap && GetGraphicsCaps().npot == 1)
        m_TextureSettings.m_WrapMode = 1;
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount, std::uint32_t nativeTexture)
{
    // The unsigned comparison also catches negative sizes: -1 turns into a very large number. Zero
    // passes.
    if (unsigned(width) > 10000 || unsigned(height) > 10000)
    {
        ErrorStringObject("Texture has out of range widht / height", this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", this);
        return false;
    }
    // Bit 0 of the flags asks for a mip chain; the whole word is kept in m_CreationFlags.
    const bool mipMap = (flags & 1) != 0;
    const int imageSize = ChainSize(width, height, format, mipMap);
    const std::int64_t total = std::int64_t(imageSize) * imageCount;
    // The product of image size and count is formed in 64 bits and checked with the same extra
    // bytes that AllocateTextureImage adds.
    if (imageCount < 1 || total + GetBytesFromTextureFormat(format) > INT_MAX)
        return false;

    std::uint8_t* data = nullptr;
    if (nativeTexture != 0)
    {
        // A native texture brings its own device content, so no pixel memory is allocated and
        // m_Data ends up null.
        if (GfxDevice* device = GetGfxDeviceOrOverride())
            device->BindNativeTexture(m_TexID, std::uint32_t(device->MapTextureIDForUpload(std::int32_t(nativeTexture))));
    }
    else
    {
        // The new memory is obtained before the old is freed, so a failed allocation leaves the
        // texture's fields and pixels as they were.
        data = AllocateTextureImage(total, format);
        if (data == nullptr)
            return false;
        std::memset(data, 0, std::size_t(total));
    }

    FreeImageData();
    DeleteGfxTexture();
    m_TextureDimension = 2;
    m_TextureFormat = format;
    m_CompleteImageSize = imageSize;
    m_Data = data;
    m_Width = width;
    m_Height = height;
    m_MipMap = mipMap;
    m_CreationFlags = flags;
    m_ImageCount = imageCount;
    ApplyPowerOfTwoRule();
    m_GLWidth = GetGLSize(width, mipMap, format);
    m_GLHeight = GetGLSize(height, mipMap, format);
    // The lower bound of 1 avoids a division by zero for an empty texture.
    SetTexelSize(1.0f / float(std::max(m_GLWidth, 1)), 1.0f / float(std::max(m_GLHeight, 1)));
    return true;
}

int Texture2D::SourceLevelFor(int destWidth, int destHeight) const
{
    const int storedMips = m_MipMap ? CalculateMipCount(m_Width, m_Height, 1) : 1;
    // Picks the stored level nearest in size to the destination, by rounded-up exponents. From 256
    // x 256 to 64 x 64 it is 8 - 6 = 2; for 100 x 60 into 128 x 64 it is 0. A larger destination
    // gives 0, not a negative level.
    const int level = std::max({ Log2Ceil(m_Width) - Log2Ceil(destWidth), Log2Ceil(m_Height) - Log2Ceil(destHeight), 0 });
    // The device chain can be longer than the stored one; its last levels are then taken from the
    // smallest stored level.
    return std::min(storedMips - 1, level);
}

// With scaled set, the level is filtered to fill the destination; otherwise it is copied at its
// own size and the edges are extended over the rest. Returns false without pixels or when
// decompression fails.
bool Texture2D::ExtractLevel(ImageView& destination, int face, bool scaled) const
{
    if (m_Data == nullptr)
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    const int level = SourceLevelFor(destination.GetWidth(), destination.GetHeight());
    const int lw = std::max(m_Width >> level, 1), lh = std::max(m_Height >> level, 1);
    // Skips whole images first, then the larger levels. For 4 x 4 RGBA32 with mips a chain is 64 +
    // 16 + 4 = 84 bytes, so level 1 of image 1 starts at 84 + 64 = 148.
    const std::uint8_t* source = m_Data + std::size_t(face) * m_CompleteImageSize +
        MipLevelOffset(m_Width, m_Height, m_TextureFormat, level);
    auto blit = [&](const ImageView& view) {
        if (scaled)
            destination.BlitFrom(view, kBlitFiltered);
        else
        {
            destination.BlitFrom(view, kBlitNoScaling);
            ExtendImageEdges(destination, lw, lh);
        }
    };
    if (!IsCompressedTextureFormat(m_TextureFormat))
    {
        // The cast is there because ImageView takes a writable pointer; the view serves as the
        // source of the blit.
        blit(ImageView(lw, lh, GetRowSize(lw, m_TextureFormat), m_TextureFormat, const_cast<std::uint8_t*>(source)));
        return true;
    }
    // Decoding works on whole 4 x 4 blocks, so a 5 x 3 level needs room for 8 x 4 pixels.
    const int pw = (lw + 3) & ~3, ph = (lh + 3) & ~3;
    OwnedImage decoded(pw, ph, kTexFormatRGBA32);
    if (!decoded.HasPixels() ||
        !DecompressCompressedImage(m_TextureFormat, lw, lh, source, pw, ph, decoded.GetImageData()))
        return false;
    // The block decoders write rows of the padded width, the others rows of the image's width.
    const int rowPixels = m_TextureFormat >= kTexFormatETC2_RGB4 ? pw : lw;
    blit(ImageView(lw, lh, rowPixels * 4, kTexFormatRGBA32, decoded.GetImageData()));
    return true;
}

bool Texture2D::ExtractImage(ImageView& destination, int face) const
{
    // A texture without images still lets face 0 through; ExtractLevel then reports the missing
    // data.
    if (face < 0 || face >= std::max(m_ImageCount, 1))
        return false;
    return ExtractLevel(destination, face, true);
}

// Copies blocks without decoding them, so the padded copy keeps the compressed format. The
// destination must have room for the given size in that format.
bool Texture2D::ExtractCompressedLevel(int face, int destWidth, int destHeight, std::uint8_t* destination) const
{
    if (m_Data == nullptr)
    {
        ErrorString("Texture data can not be accessed");
        return false;
    }
    const int level = SourceLevelFor(destWidth, destHeight);
    const int lw = std::max(m_Width >> level, 1), lh = std::max(m_Height >> level, 1);
    const std::uint8_t* source = m_Data + std::size_t(face) * m_CompleteImageSize +
        MipLevelOffset(m_Width, m_Height, m_TextureFormat, level);
    CopyCompressedBlocks(m_TextureFormat, source, lw, lh, destination, destWidth, destHeight, true);
    return true;
}

// Needs the pixels in memory. Passing dirty makes this count as a first upload even if a device
// copy exists.
void Texture2D::UploadTexture(bool dirty)
{
    if (m_Data == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    if (m_Width == 0 || m_Height == 0)
        return;
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (device == nullptr)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;

    const int block = GetTextureFormatBlockSize(m_TextureFormat);
    const int mipCount = CountMipmaps();
    // The main record is stretched to the device size; the padded one keeps the pixels unscaled
    // with extended edges. Both free what they own on every way out.
    UploadRecord main, padded;
    // The stored bytes can go to the device as they are if the size is whole blocks and either a
    // power of two or allowed otherwise.
    const bool direct = m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || NonPowerOfTwoAllowed(m_MipMap));
    if (direct)
    {
        for (UploadRecord* r : { &main, &padded })
        {
            // Both records borrow m_Data here, so it must not be freed before the loads below are
            // done.
            r->data = m_Data;
            r->width = m_Width;
            r->height = m_Height;
            r->format = m_TextureFormat;
            r->imageSize = m_CompleteImageSize;
        }
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    }
    else
    {
        auto prepare = [&](UploadRecord& r, int format) {
            r.format = format;
            r.width = GetGLSize(m_Width, m_MipMap, format);
            r.height = GetGLSize(m_Height, m_MipMap, format);
            // Sized for the device's level count, which can exceed the stored one, so the loop
            // below fills as many levels as are uploaded.
            r.imageSize = MipLevelsByteSize(r.width, r.height, format, mipCount);
            const std::int64_t bytes = std::int64_t(r.imageSize) * m_ImageCount;
            r.data = AllocateTextureImage(bytes, format);
            r.owned = r.data != nullptr;
            if (r.data != nullptr)
                std::memset(r.data, 0, std::size_t(bytes));
            return r.data != nullptr;
        };
        // Scaling needs plain pixels, so a compressed source is decoded to RGBA32 for the main
        // copy.
        const int mainFormat = IsCompressedTextureFormat(m_TextureFormat) ? kTexFormatRGBA32 : m_TextureFormat;
        // If the second allocation fails, the first is freed by its record and the texture keeps
        // its previous device state.
        if (!prepare(main, mainFormat) || !prepare(padded, m_TextureFormat))
            return;
        for (int face = 0; face < m_ImageCount; ++face)
        {
            std::uint8_t* mainLevel = main.data + std::size_t(face) * main.imageSize;
            std::uint8_t* paddedLevel = padded.data + std::size_t(face) * padded.imageSize;
            for (int level = 0; level < mipCount; ++level)
            {
                // Long, thin textures reach 1 on one side early; the shorter side then stays at 1
                // while the other keeps halving.
                const int mw = std::max(main.width >> level, 1), mh = std::max(main.height >> level, 1);
                ImageView mainView(mw, mh, GetRowSize(mw, main.format), main.format, mainLevel);
                ExtractLevel(mainView, face, true);
                // Each level starts right where the previous one ends, so this step must use the
                // size and format the level was written with.
                mainLevel += ImageByteSize(mw, mh, main.format);

                const int pw = std::max(padded.width >> level, 1), ph = std::max(padded.height >> level, 1);
                if (IsCompressedTextureFormat(m_TextureFormat))
                    ExtractCompressedLevel(face, pw, ph, paddedLevel);
                else
                {
                    ImageView paddedView(pw, ph, GetRowSize(pw, padded.format), padded.format, paddedLevel);
                    ExtractLevel(paddedView, face, false);
                }
                paddedLevel += ImageByteSize(pw, ph, padded.format);
            }
        }
    }

    // Leaves at least the smallest level: a limit of 5 on a texture with 3 levels skips 2, and a
    // texture without mips skips none.
    const int skip = std::min(GetMipSkipLevels(), mipCount - 1);
    const int colorSpace = GetActiveTextureColorSpace();
    // The flag is 1 for a first or forced upload and 0 for an update of an existing copy, so it
    // has to be read before m_TextureUploaded is set.
    const std::uint32_t flags = (dirty || !m_TextureUploaded) ? 1u : 0u;
    device->LoadTexture2D(m_TexID, GetDimension(), main.data, main.imageSize, main.width, main.height, main.format,
        mipCount, flags, skip, m_LightmapFormat, colorSpace);
    m_TextureSettings.Apply(m_TexID, GetDimension(), m_MipMap, colorSpace);
    m_TextureUploaded = true;

    // The second copy is needed when the device size differs from the stored one. For 100 x 60 on
    // a device that needs powers of two, both copies are 128 x 64: one stretched, one with the
    // image in a corner region.
    if (m_Width != m_GLWidth || m_Height != m_GLHeight)
    {
        const std::uint32_t unscaledFlags = (dirty || !m_UnscaledUploaded) ? 1u : 0u;
        m_UnscaledUploaded = true;
        device->LoadTexture2D(GetUnscaledTextureID(), GetDimension(), padded.data, padded.imageSize, padded.width,
            padded.height, padded.format, mipCount, unscaledFlags, skip, m_LightmapFormat, colorSpace);
        m_TextureSettings.Apply(GetUnscaledTextureID(), GetDimension(), m_MipMap, colorSpace);
    }

    if (!m_IsReadable)
    {
        // Done after both loads because the records may borrow this memory. The next reload then
        // has to read the file again, and a queued entry without data is passed over.
        FreeImageData();
        m_CompleteImageSize = 0;
    }
}

void Texture2D::UpdateImageData()
{
    // The smaller levels are derived from level 0, so changed pixels have to be in place before
    // this call.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (m_Data == nullptr || !m_MipMap)
        return;
    // Compressed levels are left as they are after the error; UpdateImageData still uploads them.
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    for (int i = 0; i < m_ImageCount; ++i)
        GenerateMipLevels(GetImageData(i), m_Width, m_Height, 1, m_TextureFormat);
}

void Texture2D::ApplySettings()
{
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, GetDimension(), m_MipMap, colorSpace);
    // The padded copy has its own device name and therefore needs the same sampler settings
    // separately.
    if (m_UnscaledUploaded)
        m_TextureSettings.Apply(GetUnscaledTextureID(), GetDimension(), m_MipMap, colorSpace);
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // Such a texture is also skipped by UploadToGfxDevice, so dropping its copy without force
    // would leave it with none.
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DeleteGfxTexture();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    // A readable texture goes this way even without pixels, and UploadTexture then reports the
    // missing data.
    if (m_Data != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The memory copy was dropped after the last upload: read the texture again from its file,
    // keeping the sampling settings changed at run time.
    const GLTextureSettings settings = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
    // The reload reads m_TextureSettings from the file as well, so the saved ones are put back and
    // then applied to the device.
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    // An object just made from code normally has no pixels yet; uploading it would only report an
    // error.
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_Data == nullptr)
        return;
    // A texture read empty (refused stored data, reported when it was read) has nothing to upload.
    if (m_Data == nullptr && (m_Width == 0 || m_Height == 0))
        return;
    // The queue has already uploaded this texture. If it is not readable its pixels are gone by
    // now, and another upload would end in an error.
    if ((mode & kDidLoadThreaded) != 0 && m_TextureUploaded)
        return;
    UploadTexture(false);
}

// Runs on the loading thread, which leaves the device alone and queues the texture for the preload
// step.
void Texture2D::ThreadAwake()
{
    {
        Mutex::AutoLock lock(gUploadQueueMutex);
        gUploadQueue.push_back(this);
    }
    // Sleeps after the lock is released, so the thread that empties the queue is not held up.
    Thread::Sleep(0.001);
}

void Texture2D::UploadQueuedTextures()
{
    gUploadQueueMutex.Lock();
    std::vector<Texture2D*> batch;
    // Taking the whole list in one swap leaves an empty queue for textures that arrive later.
    batch.swap(gUploadQueue);
    std::int64_t bytes = 0;
    for (const Texture2D* texture : batch)
        bytes += texture->m_CompleteImageSize;
    bool locked = true;
    // Small batches release the queue at once. A larger one keeps it locked, so the loading thread
    // waits in ThreadAwake until the uploads are done. One 256 x 256 RGBA32 image (262144 bytes)
    // unlocks; a 512 x 512 one (1048576 bytes) does not.
    if (bytes <= kUploadQueueLockBytes)
    {
        gUploadQueueMutex.Unlock();
        locked = false;
    }
    for (Texture2D* texture : batch)
        if (texture->m_Data != nullptr)
            texture->UploadTexture(false);
    if (locked)
        gUploadQueueMutex.Unlock();
}

Mutex& Texture2D::GetUploadQueueMutex()
{
    return gUploadQueueMutex;
}

int Texture2D::GetUploadQueueLength()
{
    Mutex::AutoLock lock(gUploadQueueMutex);
    return int(gUploadQueue.size());
}

// Gives a view straight into m_Data without copying. It is valid until the pixels are freed or
// replaced, which an upload does for a texture that is not readable.
bool Texture2D::GetImageReference(ImageView* image, int face, int mipLevel) const
{
    if (m_Data == nullptr || IsCompressedTextureFormat(m_TextureFormat) || image == nullptr)
        return false;
    const int storedMips = m_MipMap ? CalculateMipCount(m_Width, m_Height, 1) : 1;
    if (face < 0 || face >= m_ImageCount || mipLevel < 0 || mipLevel >= storedMips)
        return false;
    const int w = std::max(m_Width >> mipLevel, 1), h = std::max(m_Height >> mipLevel, 1);
    std::uint8_t* pixels = m_Data + std::size_t(face) * m_CompleteImageSize +
        MipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    *image = ImageView(w, h, GetRowSize(w, m_TextureFormat), m_TextureFormat, pixels);
    return true;
}

int Texture2D::CountStoredMipmaps() const
{
    // The stored chain may have fewer levels than the device copy (whose size can be larger).
    const int storedMips = m_MipMap ? CalculateMipCount(m_Width, m_Height, 1) : 1;
    // Keeps pixel access inside the stored memory: with 8 levels on the device and 7 stored, level
    // 7 is refused.
    return std::min(CountMipmaps(), storedMips);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int face) const
{
    // An empty rectangle succeeds before any other check, even for a texture without pixels.
    if (width == 0 || height == 0)
        return true;
    if (m_Data == nullptr)
    {
        char message[512];
        if (m_IsReadable)
            std::snprintf(message, sizeof(message), "Texture '%s' has no data", GetName());
        else
            std::snprintf(message, sizeof(message),
                "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the "
                "texture readable in the Texture Import Settings.", GetName());
        ErrorStringObject(message, this);
        return false;
    }
    if (mipLevel < 0 || mipLevel >= CountStoredMipmaps())
    {
        ErrorStringObject("Invalid mip level", this);
        return false;
    }
    if (face < 0 || face >= m_ImageCount)
    {
        ErrorStringObject("Invalid face", this);
        return false;
    }
    const int w = std::max(m_Width >> mipLevel, 1), h = std::max(m_Height >> mipLevel, 1);
    const std::uint8_t* pixels = m_Data + std::size_t(face) * m_CompleteImageSize +
        MipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    return GetImagePixelsAsColors(pixels, w, h, m_TextureFormat, x, y, width, height, colors);
}

// Checks the fields read from a file against each other before memory is allocated. The first
// mismatch found is reported and gives false. For example, one 4 x 4 RGBA32 image without mips
// must state 64 bytes both as image size and as data size.
bool Texture2D::ValidateReadFields(std::int64_t byteCount) const
{
    char problem[160];
    problem[0] = '\0';
    // One side of zero with the other not is no image: mip and pixel routines would walk rows of
    // the other side with no bytes behind them. An empty texture is 0 x 0.
    // The stored form of an empty texture (no image yet: 0 x 0, no images, no bytes) is valid.
    if (m_Width == 0 && m_Height == 0 && m_ImageCount == 0 && m_CompleteImageSize == 0 && byteCount == 0 &&
        IsValidTextureFormat(m_TextureFormat))
        return true;
    // The order of the checks matters: size and format must be valid before the chain size is
    // computed from them.
    if (unsigned(m_Width) > 10000 || unsigned(m_Height) > 10000 || (m_Width == 0) != (m_Height == 0))
        std::snprintf(problem, sizeof(problem), "out of range width / height %d x %d", m_Width, m_Height);
    else if (!IsValidTextureFormat(m_TextureFormat))
        std::snprintf(problem, sizeof(problem), "invalid texture format %d", m_TextureFormat);
    else if (m_ImageCount != ExpectedImageCount())
        std::snprintf(problem, sizeof(problem), "wrong image count %d, %d expected", m_ImageCount, ExpectedImageCount());
    else if (const int chain = ChainSize(m_Width, m_Height, m_TextureFormat, m_MipMap); m_CompleteImageSize != chain)
        std::snprintf(problem, sizeof(problem), "image size %d does not match its size and format (%d x %d, format %d: %d)",
            m_CompleteImageSize, m_Width, m_Height, m_TextureFormat, chain);
    else if (byteCount != std::int64_t(m_CompleteImageSize) * m_ImageCount)
        std::snprintf(problem, sizeof(problem), "image data size %lld does not match the image size (%d x %d images)",
            static_cast<long long>(byteCount), m_CompleteImageSize, m_ImageCount);
    if (problem[0] == '\0')
        return true;
    ErrorStringObject("Texture data is corrupt (" + std::string(problem) + "); the texture '" + std::string(GetName()) +
        "' is left empty", this);
    return false;
}

template<class TransferFunction>
void Texture2D::TransferTexture2D(TransferFunction& transfer)
{
    TransferNamedObjectPart(*this, transfer);
    // The fields below hold no object references, so remapping ends with the named-object part.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // The order of these calls, with the alignment after the three flags, is the stored
        // layout; moving one would misread existing data.
        transfer.Transfer(m_Width, "m_Width", kReadOnlyField);
        transfer.Transfer(m_Height, "m_Height", kReadOnlyField);
        transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kReadOnlyField);
        transfer.Transfer(m_TextureFormat, "m_TextureFormat", kHiddenField);
        transfer.Transfer(m_MipMap, "m_MipMap", kReadOnlyField);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kReadOnlyField);
        transfer.Align();
        transfer.Transfer(m_ImageCount, "m_ImageCount", kReadOnlyField);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHiddenField);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");

        // Without pixels in memory a count of 0 is written. When reading, the value from the file
        // replaces it.
        unsigned byteCount = m_Data != nullptr ? unsigned(std::int64_t(m_CompleteImageSize) * m_ImageCount) : 0u;
        transfer.TransferTypeless(&byteCount, "image data", kHiddenField);
        if constexpr (TransferFunction::IsReading())
        {
            // The old pixels and device copies belong to the previous content; clearing the upload
            // flags also makes the next upload a first one.
            FreeImageData();
            DeleteGfxTexture();
            std::uint8_t* data = nullptr;
            // A byte count the file cannot hold has been reported by the reader, with this texture.
            if (!transfer.GetCachedReader().IsPastEnd() && ValidateReadFields(byteCount))
            {
                data = AllocateTextureImage(byteCount, m_TextureFormat);
                if (data == nullptr && byteCount != 0)
                    ErrorStringObject("Texture data could not be allocated (" + std::to_string(byteCount) +
                        " bytes); the texture '" + std::string(GetName()) + "' is left empty", this);
            }
            if (data == nullptr)
            {
                // Refused data leaves a consistent empty texture, which AwakeAfterLoad and the
                // upload queue pass over.
                m_Width = m_Height = 0;
                m_CompleteImageSize = 0;
                m_ImageCount = 0;
            }
            transfer.TransferTypelessData(byteCount, data);
            m_Data = data;
            m_GLWidth = GetGLSize(m_Width, m_MipMap, m_TextureFormat);
            m_GLHeight = GetGLSize(m_Height, m_MipMap, m_TextureFormat);
            SetTexelSize(1.0f / float(std::max(m_GLWidth, 1)), 1.0f / float(std::max(m_GLHeight, 1)));
            // Comes after the sampling settings have been read, because it may replace the stored
            // wrap mode.
            ApplyPowerOfTwoRule();
        }
        else
            transfer.TransferTypelessData(byteCount, m_Data);
    }
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    TransferTexture2D(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

Object* Texture2D::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<Texture2D>(label);
}

void Texture2D::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Texture2D), sizeof(Texture2D), &Texture2D::CreateInstance);
}

void Texture2DUploadQueuedTextures()
{
    Texture2D::UploadQueuedTextures();
}

void RegisterClass_Texture2D()
{
    RegisterClassCallbacks(ClassID(Texture2D), &Texture2D::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(Texture2D);

// Cube maps store the same fields first.
template void Texture2D::TransferTexture2D(BinaryWriteTransfer&);
// The template body is in this source file, so each transfer type used from elsewhere has to be
// instantiated here.
template void Texture2D::TransferTexture2D(BinaryReadTransfer&);
template void Texture2D::TransferTexture2D(PPtrRemapTransfer&);
template void Texture2D::TransferTexture2D(TypeTreeTransfer&);

namespace
{
    // Each integration step of the loading uploads the textures the loading thread queued.
    const bool gPreloadStepRegistered =
        RegisterPreloadStep(kPreloadUploadQueuedTextures, [](bool) { Texture2DUploadQueuedTextures(); });
}
