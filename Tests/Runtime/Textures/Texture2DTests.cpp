// Texture2D on a live device: InitTexture's limits, the stretched and padded copies under
// restricted non-power-of-two support, non-readable textures reloading from their file, the
// upload queue and its 512 KiB rule, the stored form (and hostile stored forms), pixel reads and
// the quality settings re-applied to every texture.

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"
#include "Tests/Runtime/Textures/TextureObjectTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
using textest::NewTexture;

class Texture2DTest : public textest::TextureObjectTest
{
protected:
    // A w x h RGBA32 texture whose texel (x, y) is (2x, y, 7, 255).
    Texture2D* Gradient(int w, int h, bool mips)
    {
        Texture2D* texture = NewTexture<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(w, h, kTexFormatRGBA32, mips ? 1 : 0, 1));
        std::uint8_t* p = texture->GetRawImageData();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, p += 4)
            {
                p[0] = std::uint8_t(2 * x);
                p[1] = std::uint8_t(y);
                p[2] = 7;
                p[3] = 255;
            }
        return texture;
    }
    void TearDown() override
    {
        // The textures go first: a loaded one leaves its file's records on the way.
        textest::TextureObjectTest::TearDown();
        delete m_Manager;
        m_Manager = nullptr;
        ClearDataFolder();
    }
    // Writes the texture into a file of a fresh data folder, destroys it, and loads it back
    // through a persistent manager (which awakes it).
    Texture2D* WriteAndLoad(Texture2D* source, const char* file, SInt32 localID)
    {
        SetDataFolder(m_Folder.Path());
        m_Manager = new PathNamePersistentManager(2);
        SerializedFileWriter writer(file);
        const bool written = writer.AddObject(*source, localID) && writer.WriteToFile(file);
        DestroySingleObject(source);
        EXPECT_TRUE(written);
        return dynamic_cast<Texture2D*>(PPtrDereference(m_Manager->GetInstanceIDFromPathAndLocalID(file, localID)));
    }
    static std::vector<std::uint8_t> DeviceTexels(std::int32_t textureID, int w, int h)
    {
        return textest::ReadBackTexture(TextureIdMap::Query(textureID), w, h);
    }
    TemporaryFolder m_Folder;
    PersistentManager* m_Manager = nullptr;
};
} // namespace

TEST_F(Texture2DTest, InitTextureLimitsAndMessages)
{
    Texture2D* texture = NewTexture<Texture2D>();
    // A native name allocates nothing, so the largest size can be checked cheaply.
    EXPECT_TRUE(texture->InitTexture(10000, 10000, kTexFormatRGBA32, 0, 1, 1));
    EXPECT_EQ(texture->GetDataWidth(), 10000);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    struct Case
    {
        int width, height, format;
        const char* message;
    };
    const Case cases[] = {
        { 10001, 4, kTexFormatRGBA32, "Texture has out of range widht / height" },
        { -1, 4, kTexFormatRGBA32, "Texture has out of range widht / height" },
        { 4, 4, 0, "TextureFormat is invalid!" },
        { 4, 4, 20, "TextureFormat is invalid!" },
    };
    Texture2D* small = NewTexture<Texture2D>();
    ASSERT_TRUE(small->InitTexture(8, 8, kTexFormatRGB24, 1, 1));
    for (const Case& c : cases)
    {
        gltest::LogMessages log;
        EXPECT_FALSE(small->InitTexture(c.width, c.height, c.format, 0, 1));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0], c.message);
        EXPECT_EQ(small->GetDataWidth(), 8); // unchanged
        EXPECT_EQ(small->GetTextureFormat(), kTexFormatRGB24);
    }
    EXPECT_EQ(small->GetCompleteImageSize(), FullMipChainByteSize(8, 8, kTexFormatRGB24));
    EXPECT_FLOAT_EQ(small->GetTexelSize().x, 1.0f / 8.0f);
    // Block formats round the device size up to whole blocks (full non-power-of-two support).
    Texture2D* blocks = NewTexture<Texture2D>();
    ASSERT_TRUE(blocks->InitTexture(6, 6, kTexFormatDXT1, 0, 1));
    EXPECT_EQ(blocks->GetGLWidth(), 8);
    EXPECT_EQ(blocks->GetCompleteImageSize(), 32);
}

TEST_F(Texture2DTest, RestrictedNonPowerOfTwoStretchesAndPads)
{
    GetGraphicsCaps().npot = 1;
    Texture2D* texture = Gradient(100, 60, true);
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0); // mip-mapped: the wrap mode is kept
    texture->UpdateImageData();
    ASSERT_TRUE(texture->IsUploaded());
    ASSERT_TRUE(texture->IsUnscaledUploaded());
    ASSERT_NE(texture->GetUnscaledTextureID(), texture->GetTextureID());

    int w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, TextureIdMap::Query(texture->GetTextureID()));
    ASSERT_TRUE(textest::GetTexLevelSize(GL_TEXTURE_2D, 0, w, h));
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 64);

    // The main copy is stretched: texel 64 of 128 shows source column 50 (red 100).
    const std::vector<std::uint8_t> main = DeviceTexels(texture->GetTextureID(), 128, 64);
    EXPECT_NEAR(main[(10 * 128 + 64) * 4], 100, 2);
    EXPECT_NEAR(main[(10 * 128 + 127) * 4], 198, 2);
    // The padded copy holds the image unscaled, its last column and row repeated.
    const std::vector<std::uint8_t> padded = DeviceTexels(texture->GetUnscaledTextureID(), 128, 64);
    EXPECT_EQ(padded[(10 * 128 + 50) * 4], 100);
    EXPECT_EQ(padded[(10 * 128 + 120) * 4], 198);
    EXPECT_EQ(padded[(63 * 128 + 10) * 4 + 1], 59);

    // Without mip maps: the device takes its size, the own buffer goes up, wrapping clamps.
    Texture2D* plain = Gradient(100, 60, false);
    EXPECT_EQ(plain->GetGLWidth(), 100);
    EXPECT_EQ(plain->GetSettings().m_WrapMode, 1);
    gltest::GLCallRecorder calls;
    plain->UpdateImageData();
    EXPECT_FALSE(plain->IsUnscaledUploaded());
    EXPECT_EQ(calls.CountOf("glTexImage2D"), 1u);
    EXPECT_EQ(DeviceTexels(plain->GetTextureID(), 100, 60)[(5 * 100 + 99) * 4], 198);
}

TEST_F(Texture2DTest, NonReadableTextureReloadsFromItsFile)
{
    Texture2D* source = Gradient(8, 8, false);
    source->SetIsReadable(false);
    Texture2D* texture = WriteAndLoad(source, "texture.assets", 1);
    ASSERT_NE(texture, nullptr);
    // Loading awoke and uploaded it, then the memory copy went.
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);

    // A setting changed at run time survives the reload.
    texture->SetFilterMode(0);
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(TextureIdMap::Query(texture->GetTextureID()), 0u);
    texture->UploadToGfxDevice();
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
    const std::vector<std::uint8_t> texels = DeviceTexels(texture->GetTextureID(), 8, 8);
    EXPECT_EQ(texels[(3 * 8 + 5) * 4], 10);
    EXPECT_EQ(texels[(3 * 8 + 5) * 4 + 1], 3);
    GLint mag = 0;
    glBindTexture(GL_TEXTURE_2D, TextureIdMap::Query(texture->GetTextureID()));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(mag, GL_NEAREST);
    DestroySingleObject(texture);
}

TEST_F(Texture2DTest, BinaryRoundTripThroughTheFileWriter)
{
    Texture2D* source = Gradient(16, 4, true);
    source->SetName("stripes");
    source->GetSettings().m_Aniso = 3;
    source->SetStoredColorSpace(1);
    source->SetLightmapFormat(2);
    Texture2D* texture = WriteAndLoad(source, "round.assets", 7);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "stripes");
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetDataHeight(), 4);
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_EQ(texture->GetImageCount(), 1);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 3);
    EXPECT_EQ(texture->GetStoredColorSpace(), 1);
    EXPECT_EQ(texture->GetLightmapFormat(), 2);
    ASSERT_EQ(texture->GetCompleteImageSize(), FullMipChainByteSize(16, 4, kTexFormatRGBA32));
    EXPECT_EQ(texture->GetRawImageData()[(2 * 16 + 9) * 4], 18);
    DestroySingleObject(texture);
}

namespace
{
// Offsets in the stored form of an unnamed texture.
enum StoredOffset
{
    kAtWidth = 4,
    kAtHeight = 8,
    kAtImageSize = 12,
    kAtFormat = 16,
    kAtImageCount = 24,
    kAtByteCount = 56
};

// Through the texture's own binary transfer operations.
std::vector<UInt8> WriteTexture(Texture2D& texture)
{
    dynamic_array<UInt8> buffer(kMemSerialization);
    MemoryCacheWriter writer(buffer);
    BinaryWriteTransfer transfer;
    transfer.SetCachedWriter(writer);
    texture.TransferWrite(transfer);
    EXPECT_TRUE(transfer.CompleteWriting());
    return ToBytes(buffer);
}

void ReadTexture(Texture2D& texture, const UInt8* data, std::size_t size)
{
    MemoryCacheReader reader(data, size);
    BinaryReadTransfer transfer;
    transfer.SetCachedReader(reader, 0, size);
    texture.TransferRead(transfer);
    transfer.EndReading();
}

void Poke(std::vector<UInt8>& bytes, int offset, SInt32 value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}
} // namespace

TEST_F(Texture2DTest, HostileStoredFieldsLeaveAnEmptyTexture)
{
    Texture2D* source = Gradient(4, 4, false);
    const std::vector<UInt8> good = WriteTexture(*source);
    ASSERT_EQ(good.size(), std::size_t(kAtByteCount + 4 + 64));
    struct Case
    {
        const char* what;
        int offset;
        SInt32 value;
        std::size_t stored = 0; // bytes stored after the data
    };
    const Case cases[] = {
        { "width out of range", kAtWidth, 20000 },
        { "negative height", kAtHeight, -4 },
        { "width disagreeing with the image size", kAtWidth, 8 },
        { "invalid format", kAtFormat, 20 },
        { "image size too small", kAtImageSize, 16 },
        { "image size too large", kAtImageSize, 1 << 30 },
        { "six images in a plain texture", kAtImageCount, 6 },
        { "byte count short of the image", kAtByteCount, 60 },
        { "byte count past the data", kAtByteCount, 1000 },
        { "surplus data stored past the image", kAtByteCount, 68, 4 },
        { "a whole second image stored in a plain texture", kAtByteCount, 128, 64 },
    };
    for (const Case& c : cases)
    {
        std::vector<UInt8> bytes = good;
        bytes.resize(bytes.size() + c.stored, 0x5A);
        Poke(bytes, c.offset, c.value);
        Texture2D* texture = NewTexture<Texture2D>();
        gltest::LogMessages log;
        ReadTexture(*texture, bytes.data(), bytes.size());
        EXPECT_GE(log.Count(), 1u) << c.what;
        EXPECT_EQ(texture->GetRawImageData(), nullptr) << c.what;
        EXPECT_EQ(texture->GetDataWidth(), 0) << c.what;
        EXPECT_EQ(texture->GetCompleteImageSize(), 0) << c.what;
        texture->AwakeAfterLoad(kDidLoadFromDisk); // nothing to upload, nothing read
        EXPECT_FALSE(texture->IsUploaded()) << c.what;
        ColorRGBAf color;
        EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, &color)) << c.what;
    }
    // A side of 0 under a width: no image size and no bytes, so every size check agrees, yet its
    // mips would be built from rows with nothing behind them.
    {
        std::vector<UInt8> bytes(good.begin(), good.begin() + kAtByteCount + 4);
        Poke(bytes, kAtWidth, 260);
        Poke(bytes, kAtHeight, 0);
        Poke(bytes, kAtImageSize, 0);
        Poke(bytes, kAtByteCount, 0);
        Texture2D* texture = NewTexture<Texture2D>();
        gltest::LogMessages log;
        ReadTexture(*texture, bytes.data(), bytes.size());
        EXPECT_TRUE(log.Contains("out of range width / height"));
        EXPECT_EQ(texture->GetDataWidth(), 0);
        texture->RebuildMipMap();
        DestroySingleObject(texture);
    }
    // Truncated bytes: every prefix reads without a crash.
    for (std::size_t size = 0; size < good.size(); size += 3)
    {
        Texture2D* texture = NewTexture<Texture2D>();
        gltest::LogMessages log;
        ReadTexture(*texture, good.data(), size);
        EXPECT_TRUE(texture->GetRawImageData() == nullptr || size == good.size()) << size;
        DestroySingleObject(texture);
    }
    // The unchanged bytes still read.
    Texture2D* copy = NewTexture<Texture2D>();
    ReadTexture(*copy, good.data(), good.size());
    ASSERT_NE(copy->GetRawImageData(), nullptr);
    EXPECT_EQ(copy->GetRawImageData()[4], 2);
}

TEST_F(Texture2DTest, UploadQueueHoldsItsLockOnlyForLargeBatches)
{
    // 128x128 RGBA32 is 64 KiB: twenty of them (1.25 MiB) upload with the queue locked, three
    // (192 KiB) with the lock released first. A probe thread tries the lock during the first upload.
    for (int count : { 20, 3 })
    {
        std::vector<Texture2D*> textures;
        for (int i = 0; i < count; ++i)
        {
            Texture2D* t = NewTexture<Texture2D>();
            ASSERT_TRUE(t->InitTexture(128, 128, kTexFormatRGBA32, 0, 1));
            t->ThreadAwake();
            textures.push_back(t);
        }
        EXPECT_EQ(Texture2D::GetUploadQueueLength(), count);
        struct Probe
        {
            bool tried = false;
            bool gotLock = false;
        } probe;
        GLCallObserver previous = SetGLCallObserver(
            [](const char* name, void* data) {
                Probe* p = static_cast<Probe*>(data);
                if (p->tried || std::strcmp(name, "glTexImage2D") != 0)
                    return;
                p->tried = true;
                std::thread([p] {
                    p->gotLock = Texture2D::GetUploadQueueMutex().TryLock();
                    if (p->gotLock)
                        Texture2D::GetUploadQueueMutex().Unlock();
                }).join();
            },
            &probe);
        Texture2D::UploadQueuedTextures();
        SetGLCallObserver(previous, nullptr);
        ASSERT_TRUE(probe.tried);
        EXPECT_EQ(probe.gotLock, count == 3) << count << " textures";
        EXPECT_EQ(Texture2D::GetUploadQueueLength(), 0);
        for (Texture2D* t : textures)
        {
            EXPECT_TRUE(t->IsUploaded());
            DestroySingleObject(t);
        }
    }
    // A destroyed texture leaves the queue.
    Texture2D* gone = NewTexture<Texture2D>();
    gone->ThreadAwake();
    EXPECT_EQ(Texture2D::GetUploadQueueLength(), 1);
    DestroySingleObject(gone);
    EXPECT_EQ(Texture2D::GetUploadQueueLength(), 0);
    Texture2D::UploadQueuedTextures();
}

TEST_F(Texture2DTest, GetPixelsChecksLevelsAndReadability)
{
    Texture2D* texture = Gradient(4, 4, true);
    ColorRGBAf colors[4];
    EXPECT_TRUE(texture->GetPixels(0, 0, 0, 5, 0, colors)); // nothing to read
    gltest::LogMessages log;
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, texture->CountMipmaps(), colors));
    EXPECT_TRUE(log.Contains("Invalid mip level"));
    ASSERT_TRUE(texture->GetPixels(1, 2, 2, 1, 0, colors));
    EXPECT_NEAR(colors[1].r, 4.0f / 255.0f, 1e-6);
    EXPECT_NEAR(colors[1].g, 2.0f / 255.0f, 1e-6);

    texture->SetName("dropped");
    texture->SetIsReadable(false);
    texture->UpdateImageData();
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, colors));
    EXPECT_TRUE(log.Contains("Texture 'dropped' is not readable"));
}

TEST_F(Texture2DTest, QualityChangesReapplyEveryTexture)
{
    struct AnisoCase
    {
        int filter, aniso, mode, expected;
    };
    const AnisoCase anisoCases[] = {
        { 2, 0, 1, 1 }, { 0, 4, 1, 1 }, { 1, 20, 1, 16 }, { 1, 3, 2, 9 }, { 1, 8, 0, 1 },
    };
    for (const AnisoCase& c : anisoCases)
    {
        Texture::SetAnisotropicFilteringMode(c.mode, true);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        EXPECT_EQ(settings.EffectiveAniso(), c.expected) << c.filter << " " << c.aniso << " " << c.mode;
    }
    Texture::SetAnisotropicFilteringMode(1, true);

    Texture2D* a = Gradient(16, 16, true);
    Texture2D* b = Gradient(16, 16, true);
    a->UpdateImageData();
    b->UpdateImageData();
    gltest::GLCallRecorder calls;
    Texture::SetAnisotropicFilteringMode(1, false); // unchanged: nothing happens
    EXPECT_EQ(calls.Count(), 0u);
    Texture::SetAnisotropicFilteringMode(1, true); // forced: both re-apply their sampler settings
    EXPECT_GE(calls.CountOf("glTexParameteri"), 8u);

    // Mip skip levels: set twice, re-uploaded once; without reloading nothing is uploaded.
    calls.Reset();
    Texture::SetMipSkipLevels(2, true);
    const std::size_t uploads = calls.CountOf("glTexImage2D");
    EXPECT_EQ(uploads, 2u * 3u); // levels 2-4 of each
    Texture::SetMipSkipLevels(2, true);
    EXPECT_EQ(calls.CountOf("glTexImage2D"), uploads);
    int w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, TextureIdMap::Query(a->GetTextureID()));
    ASSERT_TRUE(textest::GetTexLevelSize(GL_TEXTURE_2D, 0, w, h));
    EXPECT_EQ(w, 4);
    Texture::SetMipSkipLevels(3, false);
    EXPECT_EQ(calls.CountOf("glTexImage2D"), uploads);
    EXPECT_EQ(Texture::GetMipSkipLevels(), 3);

    // Limits asked outside 1..16 are reported and kept within it.
    gltest::LogMessages log;
    Texture::SetAnisoLimits(0, 20);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    int low = 0, high = 0;
    Texture::GetAnisoLimits(low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 16);
}

TEST_F(Texture2DTest, ConsistencyClampsStoredModes)
{
    Texture2D* texture = NewTexture<Texture2D>();
    texture->GetSettings().m_FilterMode = 7;
    texture->GetSettings().m_WrapMode = -1;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);
    EXPECT_EQ(texture->GetClassID(), 28);
    EXPECT_EQ(texture->GetMemoryUsage(), 140);
}
