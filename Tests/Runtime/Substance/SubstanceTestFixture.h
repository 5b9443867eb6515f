#pragma once
// The procedural-texture tests' fixture: an ES 2.0 device, the engine's classes with the three
// procedural classes entered, a processing system per test, and the packages, materials and
// textures a test makes, destroyed after it. Packages are written in the kit's format with a
// colour, an output size and a seed input.

#include "External/Substance/SubstanceKit.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Substance/ProceduralMaterial.h"
#include "Runtime/Textures/Substance/ProceduralTexture.h"
#include "Runtime/Textures/Substance/SubstanceLinking.h"
#include "Runtime/Textures/Substance/SubstanceSystem.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Textures/TextureObjectTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace substest
{
// Colour input 1 ("colour"), size input 2 (16 x 16), seed input 3; solid output 10, gradient 11.
inline std::vector<std::uint8_t> ColourPackage(float r, float g, float b, std::uint32_t firstIdentifier = 1)
{
    const SubstancePackageInput inputs[] = {
        { firstIdentifier, 3, { r, g, b, 1.0f }, "colour" },
        { firstIdentifier + 1, 4, { 4.0f, 4.0f, 0, 0 }, "$outputsize" },
        { firstIdentifier + 2, 4, { 1.0f, 0, 0, 0 }, "$randomseed" },
    };
    const SubstancePackageOutput outputs[] = {
        { 10, 0, firstIdentifier, {} },
        { 11, 1, 0, { 0, 0, 0, 1, 1, 1, 1, 1 } },
    };
    std::vector<std::uint8_t> bytes(substanceWritePackage(inputs, 3, outputs, 2, nullptr, 0));
    substanceWritePackage(inputs, 3, outputs, 2, bytes.data(), bytes.size());
    return bytes;
}

inline SubstanceInput MakeInput(const char* name, int internalType, std::uint32_t index)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.internalIndex = index;
    return input;
}

inline SubstanceInputValue Value(float a, float b = 0, float c = 0, float d = 0)
{
    SubstanceInputValue value;
    value.scalar[0] = a;
    value.scalar[1] = b;
    value.scalar[2] = c;
    value.scalar[3] = d;
    return value;
}

// The colour package with an image input 4 ("pattern") and an output 12 showing it.
inline std::vector<std::uint8_t> ImagePackage()
{
    const SubstancePackageInput inputs[] = {
        { 1, 3, { 1, 0, 0, 1 }, "colour" },
        { 2, 4, { 4.0f, 4.0f, 0, 0 }, "$outputsize" },
        { 3, 4, { 1.0f, 0, 0, 0 }, "$randomseed" },
        { 4, 5, {}, "pattern" },
    };
    const SubstancePackageOutput outputs[] = { { 10, 0, 1, {} }, { 12, 4, 4, {} } };
    std::vector<std::uint8_t> bytes(substanceWritePackage(inputs, 4, outputs, 2, nullptr, 0));
    substanceWritePackage(inputs, 4, outputs, 2, bytes.data(), bytes.size());
    return bytes;
}

// An image input (the kit's image type, the engine's image kind) at the package's index.
inline SubstanceInput MakeImageInput(const char* name, std::uint32_t index, std::int32_t texture)
{
    SubstanceInput input = MakeInput(name, SubstanceInput::kInternalTypeImage, index);
    input.type = SubstanceInput::kTypeImage;
    input.texture = texture;
    return input;
}

// A readable RGBA texture whose pixels (bottom row first) are the given colours.
inline Texture2D* PixelTexture(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    Texture2D* texture = textest::NewTexture<Texture2D>();
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
    std::memcpy(texture->GetRawImageData(), rgba.data(), std::min<std::size_t>(rgba.size(), std::size_t(width) * height * 4));
    texture->UpdateImageData();
    return texture;
}

// The procedural classes enter the registry before it is built, so files can hold them.
inline void StartEngineWithProceduralClasses()
{
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterProceduralClassCallbacks();
    }
    PersistentTest::EnsureEngine();
}

class SubstanceTest : public textest::TextureObjectTest
{
protected:
    void SetUp() override
    {
        StartEngineWithProceduralClasses();
        textest::TextureObjectTest::SetUp();
        if (HasFatalFailure())
            return;
        substanceKitClearFailures();
        CreateSubstanceSystem();
    }
    void TearDown() override
    {
        substanceKitClearFailures();
        if (GetSubstanceSystem() != nullptr)
            GetSubstanceSystem()->SetWorkerPaused(false);
        TearDownObjects();
        DestroySubstanceSystem();
        textest::TextureObjectTest::TearDown();
    }
    // Destroys every package, material and texture the test made so far.
    void TearDownObjects()
    {
        for (ProceduralMaterial* material : m_Materials)
            DestroySingleObject(material);
        for (ProceduralTexture* texture : m_ProceduralTextures)
            DestroySingleObject(texture);
        for (SubstanceArchive* package : m_Packages)
            DestroySingleObject(package);
        m_Materials.clear();
        m_ProceduralTextures.clear();
        m_Packages.clear();
    }
    SubstanceSystem& System() { return *GetSubstanceSystem(); }

    SubstanceArchive* NewPackage(const std::vector<std::uint8_t>& bytes)
    {
        m_Packages.push_back(SubstanceArchive::Produce(kMemBaseObject));
        m_Packages.back()->SetPackageData(bytes.data(), bytes.size());
        return m_Packages.back();
    }
    ProceduralTexture* NewProceduralTexture(std::uint32_t output, int type = 0)
    {
        ProceduralTexture* texture = ProceduralTexture::Produce(kMemTexture);
        texture->SetPackageIdentifier(output);
        texture->SetWorkingIdentifier(output);
        texture->SetStoredFormat(1);
        texture->SetUsageType(type);
        texture->ThreadAwake();
        m_ProceduralTextures.push_back(texture);
        return texture;
    }
    // A material of the package with the colour, size and seed inputs and one texture per output
    // given. loadingBehavior 0 keeps it out of every queue until asked.
    ProceduralMaterial* NewMaterial(SubstanceArchive* package, const std::vector<std::uint32_t>& outputs,
        int loadingBehavior = 0, SubstanceInputValue colour = Value(1, 0, 0, 1))
    {
        ProceduralMaterial* material = NewObjectWithLabel<ProceduralMaterial>(kMemBaseObject);
        AllocateAndRegisterInstanceID(material);
        material->Reset();
        material->SetPackage(package);
        material->SetLoadingBehavior(loadingBehavior);
        // The material's stored values, which it sends to the kit in place of the package's defaults.
        material->GetInputs() = { MakeInput("colour", 3, 0), MakeInput("$outputsize", 8, 1), MakeInput("$randomseed", 4, 2) };
        std::copy(colour.scalar, colour.scalar + 4, material->GetInputs()[0].scalar);
        material->GetInputs()[1].scalar[0] = material->GetInputs()[1].scalar[1] = 4.0f;
        material->GetInputs()[2].scalar[0] = 1.0f;
        for (std::uint32_t output : outputs)
            material->AddTexture(*NewProceduralTexture(output));
        material->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Materials.push_back(material);
        return material;
    }
    // Links the material on this thread so it has a kit handle.
    void Link(ProceduralMaterial* material)
    {
        std::vector<ProceduralMaterial*> list = { material };
        PackSubstances(list);
        ASSERT_NE(material->GetKitHandle(), nullptr);
    }
    void Forget(ProceduralMaterial* material)
    {
        m_Materials.erase(std::find(m_Materials.begin(), m_Materials.end(), material));
    }
    std::vector<std::uint8_t> Sample(ProceduralTexture* texture)
    {
        return textest::ReadBackTexture(TextureIdMap::Query(texture->GetTextureID()), texture->GetDataWidth(),
            texture->GetDataHeight());
    }
    static SubstanceWorkRecord* FinishedRecord(ProceduralMaterial* material, ProceduralTexture* texture, int w, int h, int mips)
    {
        SubstanceWorkRecord* record = new SubstanceWorkRecord();
        record->material = material;
        SubstanceOutputImage image;
        const int bytes = MipLevelsByteSize(w, h, kTexFormatRGBA32, mips == 0 ? CalculateMipCount(w, h, 1) : mips);
        image.pixels = static_cast<std::uint8_t*>(ORVEL_MALLOC(kMemSubstance, std::size_t(bytes)));
        std::memset(image.pixels, 0x40, std::size_t(bytes));
        image.width = std::uint16_t(w);
        image.height = std::uint16_t(h);
        image.mipCount = std::uint8_t(mips);
        record->outputs[texture] = image;
        return record;
    }
    template<class Condition>
    static bool WaitFor(Condition condition)
    {
        for (int i = 0; i < 5000 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return condition();
    }

    std::vector<SubstanceArchive*> m_Packages;
    std::vector<ProceduralMaterial*> m_Materials;
    std::vector<ProceduralTexture*> m_ProceduralTextures;
};
} // namespace substest
