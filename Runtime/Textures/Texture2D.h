#pragma once
// Texture2D (class 28): a texture that keeps its pixels in memory, as a set of equally sized
// images (1 for a plain texture, 6 for the faces of a cube map) in one TextureFormat, each with
// an optional mip chain. It decides the size the image gets on the device (rounded to whole
// blocks, and raised to a power of two where the device cannot take other sizes), makes a
// stretched copy and a padded copy when the two sizes differ, uploads through the device, and
// frees its memory copy after upload when it is not readable (reloading itself from its file
// when the device copy must be re-created).
//
// Threads: only ThreadAwake runs on the loading thread; it appends the texture to the upload
// queue under the queue's mutex. Everything else is main-thread only. UploadQueuedTextures
// keeps the mutex locked while it uploads a batch above 512 KiB, so the loading thread waits
// instead of piling up more image memory; smaller batches let it keep queuing. A destroyed
// texture leaves the queue under the same mutex, so the queue never holds a dangling pointer.
//
// Hostile files: a read texture whose sizes, format, image count, image size or byte count do
// not agree with each other is logged and left empty (no data, nothing uploaded), so no later
// step reads past its buffer.

#include "Runtime/Textures/Texture.h"

#include <cstdint>

struct ColorRGBAf;
class Mutex;

class Texture2D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Texture2D(MemLabelId label);
    ~Texture2D() override;

    // Texture operations.
    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageView& destination, int face) const override;
    std::int32_t GetUnscaledTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Texture2D operations in slot order.
    virtual void UploadTexture(bool dirty);
    // nativeTexture: a GL name the device should use instead of allocating image memory (0: none).
    virtual bool InitTexture(int width, int height, int format, int flags, int imageCount, std::uint32_t nativeTexture = 0);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ThreadAwake() override;
    bool ReleaseMainThreadResources() override;
    void Reset() override;
    int GetMemoryUsage() const override { return 140; }

    // Levels of the chain kept in memory, which GetPixels reads (the device copy, of a size raised
    // to whole blocks or a power of two, can have more).
    int CountStoredMipmaps() const;
    // Float colours of a block of face `face`, level `mipLevel`.
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int face = 0) const;
    // A view of one level's pixels; false without data or for compressed formats.
    bool GetImageReference(ImageView* image, int face = 0, int mipLevel = 0) const;

    std::uint8_t* GetRawImageData() { return m_Data; }
    const std::uint8_t* GetRawImageData() const { return m_Data; }
    // Start of image `face` (null without data).
    std::uint8_t* GetImageData(int face = 0) { return m_Data ? m_Data + std::size_t(face) * m_CompleteImageSize : nullptr; }
    int GetTextureFormat() const { return m_TextureFormat; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }

    // Main thread: uploads the textures the loading thread queued.
    static void UploadQueuedTextures();
    // The queue's mutex (a loading-thread stand-in in tests tries it).
    static Mutex& GetUploadQueueMutex();
    static int GetUploadQueueLength();

    static bool NonPowerOfTwoAllowed(bool mipMapped);
    static int GetGLSize(int size, bool mipMapped, int format);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

protected:
    // Images the format of this class holds (6 for cube maps).
    virtual int ExpectedImageCount() const { return 1; }
    // Frees the image data and the device copies.
    void DeleteGfxTexture();
    void FreeImageData();
    void ApplyPowerOfTwoRule();
    // Validates what was read; false (after an error) when the fields do not agree.
    bool ValidateReadFields(std::int64_t byteCount) const;
    template<class TransferFunction>
    void TransferTexture2D(TransferFunction& transfer);

    bool ExtractLevel(ImageView& destination, int face, bool scaled) const;
    bool ExtractCompressedLevel(int face, int destWidth, int destHeight, std::uint8_t* destination) const;
    int SourceLevelFor(int destWidth, int destHeight) const;

    std::uint8_t* m_Data = nullptr;
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    std::int32_t m_TextureFormat = 5;
    std::int32_t m_CompleteImageSize = 0;
    std::int32_t m_UnscaledTexID = 0;
    std::int32_t m_ImageCount = 0;
    std::int32_t m_TextureDimension = 0;
    std::int32_t m_GLWidth = 0;
    std::int32_t m_GLHeight = 0;
    std::int32_t m_CreationFlags = 0;
    bool m_MipMap = false;
    bool m_PowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
};

// Images are allocated with room for one more pixel, 32-byte aligned.
std::uint8_t* AllocateTextureImage(std::int64_t bytes, int format);
void FreeTextureImage(std::uint8_t* data);

// Once per frame on the main thread (the preload manager): the textures queued by loading.
void Texture2DUploadQueuedTextures();
void RegisterClass_Texture2D();
