// The stored forms of packages, procedural materials and procedural textures: a round trip through
// the file writer and the persistent manager (read normalisation included) that still generates,
// baked pixels read again from the file, hostile and truncated bytes, and every material shown
// again after a quality change or a device reset.

#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Substance/SubstanceTestFixture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
using namespace substest;

const char kFile[] = "procedural.assets";

class SubstanceStoredFormTest : public SubstanceTest
{
protected:
    void TearDown() override
    {
        SubstanceTest::TearDown();
        delete m_Manager;
        m_Manager = nullptr;
        ClearDataFolder();
    }
    void OpenManager()
    {
        SetDataFolder(m_Folder.Path());
        m_Manager = new PathNamePersistentManager(2);
    }
    template<class T>
    T* Load(SInt32 localID)
    {
        return dynamic_cast<T*>(PPtrDereference(m_Manager->GetInstanceIDFromPathAndLocalID(kFile, localID)));
    }
    // Destroys what the test made, so only the file holds it.
    void DestroyMade()
    {
        SubstanceTest::TearDownObjects();
    }
    static dynamic_array<UInt8> Bytes(Object& object)
    {
        dynamic_array<UInt8> bytes;
        WriteObjectToBuffer(object, bytes);
        return bytes;
    }
    static std::size_t Find(const dynamic_array<UInt8>& bytes, const std::vector<UInt8>& pattern)
    {
        auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
        return at == bytes.end() ? std::string::npos : std::size_t(at - bytes.begin());
    }

    TemporaryFolder m_Folder;
    PersistentManager* m_Manager = nullptr;
};

TEST_F(SubstanceStoredFormTest, StoredObjectsLoadBackNormalisedAndStillGenerate)
{
    OpenManager();
    System().SetWorkerPaused(true);
    Texture2D* pattern = PixelTexture(2, 2, { 200, 200, 200, 255, 200, 200, 200, 255, 200, 200, 200, 255, 200, 200, 200, 255 });
    SubstanceArchive* package = NewPackage(ImagePackage());
    package->SetName("Bricks package");
    ProceduralMaterial* material = NewMaterial(package, { 10, 12 }, 2, Value(0, 0.25f, 0, 1));
    material->SetName("Bricks");
    material->SetSize(64, 32);
    material->SetFlags(0x1001);
    material->SetAnimationUpdateRate(17);
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = std::uint8_t(i + 1);
    material->SetHash(hash);
    SubstanceInput& colour = material->GetInputs()[0];
    colour.label = "Colour";
    colour.group = "Base";
    colour.flags = 0x6;
    colour.minimum = -2.0f;
    colour.maximum = 3.0f;
    colour.step = 0.25f;
    colour.alteredTexturesUID = { 10, 12 };
    material->GetInputs()[2].type = SubstanceInput::kTypeEnumeration;
    material->GetInputs()[2].enumValues = { { 1, "one" }, { 5, "five" } };
    material->GetInputs().push_back(MakeImageInput("pattern", 3, pattern->GetInstanceID()));
    ProceduralTexture* diffuse = material->GetTextures()[0];
    ProceduralTexture* shown = material->GetTextures()[1];
    diffuse->SetName("Diffuse");
    diffuse->SetUsageType(1);
    diffuse->SetAlphaSource(2);
    diffuse->SetBakedData(std::vector<std::uint8_t>(32 * 32 * 4, 0x40), { 32, 32, 1, kTexFormatRGBA32 });
    diffuse->GetSettings().m_FilterMode = 2;
    diffuse->GetSettings().m_WrapMode = 1;
    diffuse->SetLightmapFormat(3);
    diffuse->SetStoredColorSpace(1);
    shown->SetStoredFormat(0);

    SerializedFileWriter writer(kFile);
    ASSERT_TRUE(writer.AddObject(*package, 1) && writer.AddObject(*material, 2) && writer.AddObject(*diffuse, 3) &&
        writer.AddObject(*shown, 4) && writer.AddObject(*pattern, 5) && writer.WriteToFile(kFile));
    const std::uint64_t uid = diffuse->GetTextureUID();
    DestroyMade();
    DestroySingleObject(pattern);

    ProceduralMaterial* loaded = Load<ProceduralMaterial>(2);
    ASSERT_NE(loaded, nullptr);
    m_Materials.push_back(loaded);
    ASSERT_EQ(loaded->GetTextures().size(), 2u);
    for (ProceduralTexture* texture : loaded->GetTextures())
    {
        ASSERT_NE(texture, nullptr);
        m_ProceduralTextures.push_back(texture);
        EXPECT_EQ(texture->GetOwner(), loaded);
    }
    ASSERT_NE(loaded->GetPackage(), nullptr);
    m_Packages.push_back(loaded->GetPackage());
    EXPECT_STREQ(loaded->GetPackage()->GetName(), "Bricks package");
    EXPECT_EQ(loaded->GetPackage()->GetPackageSize(), ImagePackage().size());

    // The material: flag 0x1 cleared, input flags 0x6 read as 0xA, the empty prototype name
    // replaced by the material's name; everything else as stored.
    EXPECT_EQ(loaded->GetFlags(), 0x1000u);
    EXPECT_FALSE(loaded->IsBroken());
    EXPECT_EQ(loaded->GetPrototypeName(), "Bricks");
    EXPECT_EQ(loaded->GetWidth(), 64);
    EXPECT_EQ(loaded->GetHeight(), 32);
    EXPECT_EQ(loaded->GetLoadingBehavior(), 2);
    EXPECT_EQ(loaded->GetAnimationUpdateRate(), 17);
    EXPECT_EQ(std::memcmp(loaded->GetHash().bytes, hash.bytes, 16), 0);
    ASSERT_EQ(loaded->GetInputs().size(), 4u);
    const SubstanceInput& readColour = loaded->GetInputs()[0];
    EXPECT_EQ(readColour.name, "colour");
    EXPECT_EQ(readColour.label, "Colour");
    EXPECT_EQ(readColour.group, "Base");
    EXPECT_EQ(readColour.flags, 0xAu);
    EXPECT_EQ(readColour.scalar[1], 0.25f);
    EXPECT_EQ(readColour.internalType, 3);
    EXPECT_EQ(readColour.minimum, -2.0f);
    EXPECT_EQ(readColour.maximum, 3.0f);
    EXPECT_EQ(readColour.step, 0.25f);
    EXPECT_EQ(readColour.alteredTexturesUID, (std::set<std::uint32_t>{ 10, 12 }));
    ASSERT_EQ(loaded->GetInputs()[2].enumValues.size(), 2u);
    EXPECT_EQ(loaded->GetInputs()[2].enumValues[1].value, 5);
    EXPECT_EQ(loaded->GetInputs()[2].enumValues[1].text, "five");
    // The image input's reference came back through the file and resolved into the table.
    ASSERT_EQ(loaded->GetImageInputs().size(), 1u);
    const Texture2D* loadedPattern = loaded->GetImageInputs()[0].source;
    ASSERT_NE(loadedPattern, nullptr);
    EXPECT_EQ(loaded->GetInputs()[3].texture, loadedPattern->GetInstanceID());

    // The textures: the baked pixels were uploaded and dropped, lightmap format 3 became 4.
    ProceduralTexture* readDiffuse = loaded->GetTextures()[0];
    ProceduralTexture* readShown = loaded->GetTextures()[1];
    EXPECT_STREQ(readDiffuse->GetName(), "Diffuse");
    EXPECT_EQ(readDiffuse->GetTextureUID(), uid);
    EXPECT_EQ(readDiffuse->GetUsageType(), 1);
    EXPECT_EQ(readDiffuse->GetAlphaSource(), 2);
    EXPECT_EQ(readDiffuse->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(readDiffuse->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(readDiffuse->GetStoredColorSpace(), 1);
    EXPECT_EQ(readDiffuse->GetLightmapFormat(), 4);
    EXPECT_EQ(readDiffuse->GetUploadState(), ProceduralTexture::kBakedUploaded);
    EXPECT_TRUE(readDiffuse->GetBakedData().empty());
    EXPECT_EQ(readDiffuse->GetBakedParameters().width, 32);
    EXPECT_EQ(readDiffuse->GetOutputFormat(), kTexFormatRGBA32);
    EXPECT_EQ(readShown->GetStoredFormat(), 0);
    EXPECT_EQ(readShown->GetOutputFormat(), kTexFormatPVRTC_RGBA4);
    EXPECT_EQ(readShown->GetUploadState(), ProceduralTexture::kPlaceholderUploaded);

    // Uploading again after an unload reads the baked pixels from the file.
    readDiffuse->UnloadFromGfxDevice(false);
    readDiffuse->UploadToGfxDevice();
    EXPECT_EQ(readDiffuse->GetUploadState(), ProceduralTexture::kBakedUploaded);
    ASSERT_EQ(readDiffuse->GetDataWidth(), 32);
    EXPECT_NEAR(Sample(readDiffuse)[0], 0x40, 1);

    // The loaded material generates: its stored colour (through lightmap format 4, which turns
    // green over), and the pattern's grey in the compressed output.
    System().SetWorkerPaused(false);
    System().WaitForLoadBatch(nullptr);
    ASSERT_EQ(readDiffuse->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    const std::vector<std::uint8_t> colourTexels = Sample(readDiffuse);
    ASSERT_FALSE(colourTexels.empty());
    EXPECT_NEAR(colourTexels[0], 0, 1);
    EXPECT_NEAR(colourTexels[1], 191, 1);
    // Kept readable pixels (0x1000) of the 32-bit output.
    EXPECT_EQ(readDiffuse->GetBakedParameters().width, 16);
    EXPECT_EQ(readDiffuse->GetBakedData().size(), 16u * 16u * 4u);
    ASSERT_EQ(readShown->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    EXPECT_EQ(readShown->GetCurrentFormat(), kTexFormatPVRTC_RGBA4);
    const std::vector<std::uint8_t> grey = Sample(readShown);
    ASSERT_FALSE(grey.empty());
    EXPECT_NEAR(grey[0], 200, 6);

    TypeTree tree;
    BuildTypeTree(*loaded, tree);
    ASSERT_NE(FindTypeTreeNode(tree, "m_Inputs/Array/data/value/texture"), nullptr) << TypeTreeToString(tree);
    EXPECT_STREQ(FindTypeTreeNode(tree, "m_Inputs/Array/data/value/texture")->m_Type.c_str(), "PPtr<Texture2D>");
    EXPECT_STREQ(FindTypeTreeNode(tree, "m_SubstancePackage")->m_Type.c_str(), "PPtr<SubstanceArchive>");
    EXPECT_STREQ(FindTypeTreeNode(tree, "m_Hash")->m_Type.c_str(), "Hash128");
    TypeTree textureTree;
    BuildTypeTree(*readDiffuse, textureTree);
    ASSERT_NE(FindTypeTreeNode(textureTree, "m_BakedParameters"), nullptr) << TypeTreeToString(textureTree);
    EXPECT_STREQ(FindTypeTreeNode(textureTree, "m_BakedParameters")->m_Type.c_str(), "TextureParameters");
    EXPECT_STREQ(FindTypeTreeNode(textureTree, "m_SubstanceMaterial")->m_Type.c_str(), "PPtr<ProceduralMaterial>");
}

TEST_F(SubstanceStoredFormTest, HostileAndTruncatedBytesReadAsDefaults)
{
    System().SetWorkerPaused(true);
    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    ProceduralMaterial* material = NewMaterial(package, { 10 });
    material->GetInputs()[0].name = "ZZZZ";
    material->GetInputs()[0].enumValues = { { 3, "three" } };
    ProceduralTexture* texture = material->GetTextures()[0];
    texture->SetUsageType(0x11111111);
    texture->SetAlphaSource(0x22222222);
    texture->SetBakedData(std::vector<std::uint8_t>(64, 1), { 4, 4, 1, kTexFormatRGBA32 });

    // A format word other than 0 and 1 reads as 0, which asks the kit for compressed output.
    dynamic_array<UInt8> textureBytes = Bytes(*texture);
    const std::size_t format = Find(textureBytes, { 0x22, 0x22, 0x22, 0x22, 1, 0, 0, 0 });
    ASSERT_NE(format, std::string::npos);
    textureBytes[format + 4] = 7;
    ProceduralTexture* poked = NewProceduralTexture(20);
    ReadObjectFromBuffer(*poked, textureBytes);
    poked->ThreadAwake();
    EXPECT_EQ(poked->GetStoredFormat(), 0);
    EXPECT_EQ(poked->GetOutputFormat(), kTexFormatPVRTC_RGBA4);
    EXPECT_EQ(poked->GetBakedData().size(), 64u);

    // An input count far beyond the bytes reads what is there and stops with an error.
    dynamic_array<UInt8> materialBytes = Bytes(*material);
    const std::size_t name = Find(materialBytes, { 'Z', 'Z', 'Z', 'Z' });
    ASSERT_NE(name, std::string::npos);
    ASSERT_EQ(materialBytes[name - 8], 3u);  // three inputs, then the first name's length
    dynamic_array<UInt8> hugeCount = materialBytes;
    hugeCount[name - 8] = hugeCount[name - 7] = hugeCount[name - 6] = 0xFF;
    hugeCount[name - 5] = 0x7F;
    {
        LogCapture log;
        ProceduralMaterial* read = NewMaterial(package, { 10 });
        ReadObjectFromBuffer(*read, hugeCount);
        EXPECT_LE(read->GetInputs().size(), 3u);
        EXPECT_EQ(log.CountContaining("Error while reading serialized data."), 1u);
    }

    // Every cut of each stored form reads without a crash, logs the short read, and leaves the
    // read normalisation in force: flags without 0x1, inputs marked for the kit, a prototype name.
    const dynamic_array<UInt8> packageBytes = Bytes(*package);
    for (std::size_t cut = 0; cut < materialBytes.size(); cut += 5)
    {
        dynamic_array<UInt8> prefix(materialBytes.begin(), materialBytes.begin() + std::ptrdiff_t(cut));
        LogCapture log;
        ProceduralMaterial* read = NewMaterial(package, { 10 });
        read->SetName("Cut");
        read->SetFlags(0x1);
        ReadObjectFromBuffer(*read, prefix);
        EXPECT_EQ(log.CountContaining("Error while reading serialized data."), 1u) << cut;
        EXPECT_EQ(read->GetFlags() & 0x1u, 0u) << cut;
        // A cut inside the name leaves the material without one; otherwise it has a prototype name.
        EXPECT_TRUE(!read->GetPrototypeName().empty() || read->GetName()[0] == '\0') << cut;
        for (const SubstanceInput& input : read->GetInputs())
            EXPECT_EQ(input.flags & 0xCu, 0x8u) << cut;
        read->AwakeAfterLoad(kDidLoadFromDisk);
    }
    for (std::size_t cut = 0; cut < textureBytes.size(); cut += 3)
    {
        dynamic_array<UInt8> prefix(textureBytes.begin(), textureBytes.begin() + std::ptrdiff_t(cut));
        LogCapture log;
        ProceduralTexture* read = NewProceduralTexture(21);
        read->UnloadFromGfxDevice(false);
        ReadObjectFromBuffer(*read, prefix);
        read->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(log.CountContaining("Error while reading serialized data."), 1u) << cut;
        EXPECT_TRUE(read->GetStoredFormat() == 0 || read->GetStoredFormat() == 1) << cut;
        // The texture stays valid for sampling: baked pixels when they were read whole, else the
        // placeholder.
        EXPECT_NE(read->GetUploadState(), ProceduralTexture::kNothingUploaded) << cut;
    }
    for (std::size_t cut = 0; cut < packageBytes.size(); cut += 7)
    {
        dynamic_array<UInt8> prefix(packageBytes.begin(), packageBytes.begin() + std::ptrdiff_t(cut));
        LogCapture log;
        SubstanceArchive* read = NewPackage({});
        ReadObjectFromBuffer(*read, prefix);
        EXPECT_EQ(log.CountContaining("Error while reading serialized data."), 1u) << cut;
        EXPECT_LE(read->GetPackageSize(), packageBytes.size()) << cut;
    }
    // A package whose bytes are no package breaks the material at its link, with the layer's text.
    dynamic_array<UInt8> garbled = packageBytes;
    const std::size_t magic = Find(garbled, { 'O', 'S', 'B', 'P' });
    ASSERT_NE(magic, std::string::npos);
    garbled[magic] = 'X';
    SubstanceArchive* bad = NewPackage({});
    ReadObjectFromBuffer(*bad, garbled);
    ProceduralMaterial* victim = NewMaterial(bad, { 10 });
    for (std::size_t i = 0; i < victim->GetInputs().size(); ++i)
        victim->GetInputs()[i].internalIdentifier = std::uint32_t(i + 1);
    LogCapture log;
    std::vector<ProceduralMaterial*> list = { victim };
    PackSubstances(list);
    EXPECT_TRUE(victim->IsBroken());
    EXPECT_EQ(log.CountContaining("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)"), 1u);
}

TEST_F(SubstanceStoredFormTest, ReloadAllShowsEveryMaterialAgainAfterAQualityChangeOrADeviceReset)
{
    OpenManager();
    // A material that is not generated at run time (behaviour 3, no package): its texture shows
    // baked pixels, read from the file.
    System().SetWorkerPaused(true);
    ProceduralMaterial* baked = NewMaterial(nullptr, { 11 }, 3);
    EXPECT_FALSE(baked->IsBroken());
    ProceduralTexture* bakedTexture = baked->GetTextures()[0];
    bakedTexture->SetBakedData(std::vector<std::uint8_t>(8 * 8 * 4, 0x60), { 8, 8, 1, kTexFormatRGBA32 });
    SerializedFileWriter writer(kFile);
    ASSERT_TRUE(writer.AddObject(*baked, 1) && writer.AddObject(*bakedTexture, 2) && writer.WriteToFile(kFile));
    DestroyMade();
    ProceduralMaterial* loadedBaked = Load<ProceduralMaterial>(1);
    ASSERT_NE(loadedBaked, nullptr);
    m_Materials.push_back(loadedBaked);
    ProceduralTexture* fromFile = loadedBaked->GetTextures()[0];
    ASSERT_NE(fromFile, nullptr);
    m_ProceduralTextures.push_back(fromFile);
    ASSERT_EQ(fromFile->GetUploadState(), ProceduralTexture::kBakedUploaded);

    // A generated material.
    SubstanceArchive* package = NewPackage(ColourPackage(0, 0, 1));
    ProceduralMaterial* generated = NewMaterial(package, { 10 }, 1, Value(1, 0, 1, 1));
    ProceduralTexture* generatedTexture = generated->GetTextures()[0];
    System().SetWorkerPaused(false);
    System().WaitForLoadBatch(nullptr);
    ASSERT_EQ(generatedTexture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    ASSERT_EQ(generatedTexture->GetLastUploadFlags(), 1u);
    // The same image again is uploaded without re-creating the device texture ...
    generated->RebuildTextures();
    System().WaitForLoadBatch(nullptr);
    ASSERT_EQ(generatedTexture->GetLastUploadFlags(), 0u);

    // ... but after a device reset every texture was dropped: the generated material is generated
    // again (its current image was reset, so the device re-creates), the baked one re-read.
    Texture::ReloadAllTexturesOnDevice(true, true, false);
    EXPECT_TRUE(System().IsIdle());
    EXPECT_EQ(generatedTexture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    EXPECT_EQ(generatedTexture->GetLastUploadFlags(), 1u);
    std::vector<std::uint8_t> texels = Sample(generatedTexture);
    ASSERT_FALSE(texels.empty());
    EXPECT_NEAR(texels[0], 255, 1);
    EXPECT_NEAR(texels[2], 255, 1);
    EXPECT_EQ(fromFile->GetUploadState(), ProceduralTexture::kBakedUploaded);
    ASSERT_EQ(fromFile->GetDataWidth(), 8);
    EXPECT_NEAR(Sample(fromFile)[0], 0x60, 1);

    // Unloading alone generates nothing: every procedural texture is off the device.
    Texture::ReloadAllTexturesOnDevice(true, false, false);
    EXPECT_TRUE(System().IsIdle());
    EXPECT_EQ(generatedTexture->GetUploadState(), ProceduralTexture::kNothingUploaded);
    EXPECT_EQ(fromFile->GetUploadState(), ProceduralTexture::kNothingUploaded);

    // A quality change (textures reloaded at a new mip limit) generates again at that limit; the
    // worker ran at normal priority for it and is back at its class afterwards.
    System().SetPriorityClass(1);
    Texture::SetMipSkipLevels(1, true);
    EXPECT_EQ(generatedTexture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    EXPECT_EQ(generatedTexture->GetLastUploadFlags(), 1u);
    EXPECT_EQ(fromFile->GetUploadState(), ProceduralTexture::kBakedUploaded);
    EXPECT_EQ(System().GetPriorityClass(), 1);
}
} // namespace
