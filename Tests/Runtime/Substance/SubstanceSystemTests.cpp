// Procedural materials and textures with their processing system and linking, on the headless
// context: the queue operations as a table over the material's states, Update's limits, the load
// batch wait and its progress, destruction removing every record, the texture's uploads, value
// normalisation and clone flags, linking cases and the layer's failures, and the end-to-end
// colour sampled from a generated texture.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Tests/Runtime/Substance/SubstanceTestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace
{
using namespace substest;

TEST_F(SubstanceTest, QueueOperationsFollowTheMaterialsState)
{
    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    System().SetWorkerPaused(true);

    // Broken (no textures): nothing is queued and nothing changes.
    ProceduralMaterial* broken = NewMaterial(package, {});
    EXPECT_TRUE(broken->IsBroken());
    System().SetInputValue(*broken, "colour", Value(0.5f));
    System().SubmitRebuild(*broken);
    System().QueueFullGeneration(*broken);
    EXPECT_EQ(broken->FindInput("colour")->scalar[0], 1.0f);
    EXPECT_TRUE(System().IsIdle());

    // No kit handle: a value is applied at once; a rebuild queues a full generation (once).
    ProceduralMaterial* fresh = NewMaterial(package, { 10 });
    System().SetInputValue(*fresh, "colour", Value(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(fresh->FindInput("colour")->scalar[1], 0.5f);
    System().SubmitRebuild(*fresh);
    System().QueueFullGeneration(*fresh);
    EXPECT_EQ(System().CountWaiting(), 1);
    // Waiting: still applied at once.
    System().SetInputValue(*fresh, "colour", Value(0.1f));
    EXPECT_EQ(fresh->FindInput("colour")->scalar[0], 0.1f);
    EXPECT_EQ(System().CountStaged(), 0);

    // With a handle: values are staged in one record, the later value wins; a rebuild submits the
    // staged record (once, however often it is asked); later values go into the submitted one.
    ProceduralMaterial* linked = NewMaterial(package, { 10 });
    Link(linked);
    System().SetInputValue(*linked, "colour", Value(0.3f));
    System().SetInputValue(*linked, "colour", Value(0.6f));
    EXPECT_EQ(System().CountStaged(), 1);
    EXPECT_EQ(linked->FindInput("colour")->scalar[0], 1.0f);
    System().SubmitRebuild(*linked);
    System().SubmitRebuild(*linked);
    EXPECT_EQ(System().CountStaged(), 0);
    EXPECT_EQ(System().CountSubmitted(), 1);
    ASSERT_NE(System().FindSubmittedValue(*linked, "colour"), nullptr);
    EXPECT_EQ(System().FindSubmittedValue(*linked, "colour")->scalar[0], 0.6f);
    System().SetInputValue(*linked, "colour", Value(0.9f));
    EXPECT_EQ(System().FindSubmittedValue(*linked, "colour")->scalar[0], 0.9f);
    EXPECT_EQ(System().CountStaged(), 0);
    // A full generation is not for a material with a handle.
    System().QueueFullGeneration(*linked);
    EXPECT_EQ(System().CountWaiting(), 1);

    // A staged value never submitted is gone after the next Update; the input keeps its value.
    ProceduralMaterial* other = NewMaterial(package, { 10 });
    Link(other);
    System().SetInputValue(*other, "colour", Value(0.7f));
    EXPECT_EQ(System().CountStaged(), 1);
    System().Update(false);
    EXPECT_EQ(System().CountStaged(), 0);
    EXPECT_EQ(other->FindInput("colour")->scalar[0], 1.0f);
    // Update with flush drops the submitted records.
    EXPECT_EQ(System().CountSubmitted(), 1);
    System().Update(true);
    EXPECT_EQ(System().CountSubmitted(), 0);
}

TEST_F(SubstanceTest, UpdateIntegratesAtMostFortyFinishedRecords)
{
    System().SetWorkerPaused(true);
    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    ProceduralMaterial* material = NewMaterial(package, { 10 });
    ProceduralTexture* texture = material->GetTextures().front();
    for (int i = 0; i < 41; ++i)
        System().AddFinished(FinishedRecord(material, texture, 8, 8, 1));
    System().Update(false);
    EXPECT_EQ(System().CountFinished(), 1);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    System().Update(false);
    EXPECT_EQ(System().CountFinished(), 0);
    EXPECT_TRUE(System().IsIdle());
}

TEST_F(SubstanceTest, DestroyingAMaterialRemovesEveryRecordOfIt)
{
    System().SetWorkerPaused(true);
    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    ProceduralMaterial* doomed = NewMaterial(package, { 10 });
    ProceduralMaterial* kept = NewMaterial(package, { 10 });
    Link(doomed);
    ProceduralTexture* texture = doomed->GetTextures().front();
    System().AddFinished(FinishedRecord(doomed, texture, 4, 4, 1));
    System().AddFinished(FinishedRecord(kept, kept->GetTextures().front(), 4, 4, 1));
    System().AddFinished(FinishedRecord(doomed, texture, 4, 4, 1));
    System().SetInputValue(*doomed, "colour", Value(1));
    System().SubmitRebuild(*doomed);
    System().SetInputValue(*doomed, "colour", Value(1));
    Forget(doomed);
    DestroySingleObject(doomed);
    EXPECT_EQ(System().CountFinished(), 1);
    EXPECT_EQ(System().CountSubmitted(), 0);
    EXPECT_EQ(System().CountStaged(), 0);
    System().Update(false);
    EXPECT_TRUE(System().IsIdle());
    // Its texture outlives it without an owner; a destroyed texture leaves no pointer in its material.
    EXPECT_EQ(texture->GetOwner(), nullptr);
    ProceduralTexture* keptTexture = kept->GetTextures().front();
    m_ProceduralTextures.erase(std::find(m_ProceduralTextures.begin(), m_ProceduralTextures.end(), keptTexture));
    DestroySingleObject(keptTexture);
    EXPECT_EQ(kept->GetTextures().front(), nullptr);
}

TEST_F(SubstanceTest, WaitForLoadBatchReturnsAfterTheBatchIsIntegratedAndAdvancesTheProgress)
{
    SubstanceArchive* package = NewPackage(ColourPackage(0, 1, 0));
    System().BeginLoadBatch();
    ProceduralMaterial* first = NewMaterial(package, { 10 });
    ProceduralMaterial* second = NewMaterial(package, { 10, 11 });
    EXPECT_EQ(first->GetLoadStamp(), System().GetLoadBatch());
    System().QueueFullGeneration(*first);
    System().QueueFullGeneration(*second);
    EXPECT_FALSE(System().IsLoadBatchDone());
    float published = -1.0f;
    LoadProgress progress;
    progress.progress = &published;
    progress.maximum = 0.5f;
    System().WaitForLoadBatch(&progress);
    EXPECT_TRUE(System().IsLoadBatchDone());
    EXPECT_EQ(progress.total, 2.0f);
    EXPECT_EQ(progress.done, 2.0f);
    EXPECT_FLOAT_EQ(published, 0.5f);
    EXPECT_EQ(System().CountFinished(), 0);
    for (ProceduralMaterial* material : { first, second })
        for (ProceduralTexture* texture : material->GetTextures())
            EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);

    // A priority scope restores the class it found.
    System().SetPriorityClass(1);
    {
        SubstanceThreadPriorityScope scope(System(), 3);
        EXPECT_EQ(System().GetPriorityClass(), 3);
    }
    EXPECT_EQ(System().GetPriorityClass(), 1);

    LoadProgress empty;
    float one = 0.0f;
    empty.progress = &one;
    AdvanceLoadProgress(empty, 3);
    EXPECT_EQ(one, 1.0f);
    EXPECT_EQ(empty.done, 0.0f);
}

TEST_F(SubstanceTest, AGeneratedSolidColourSamplesOnTheDeviceAndFollowsAQueuedInputChange)
{
    SubstanceArchive* package = NewPackage(ColourPackage(0.0f, 0.0f, 1.0f));
    ProceduralMaterial* material = NewMaterial(package, { 10 }, 1, Value(0, 0, 1, 1));
    ProceduralTexture* texture = material->GetTextures().front();
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kPlaceholderUploaded);
    System().WaitForLoadBatch(nullptr);
    ASSERT_EQ(texture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    ASSERT_EQ(texture->GetDataWidth(), 16);
    std::vector<std::uint8_t> texels = Sample(texture);
    ASSERT_FALSE(texels.empty());
    EXPECT_NEAR(texels[0], 0, 1);
    EXPECT_NEAR(texels[2], 255, 1);

    material->SetInputQueued("colour", Value(1.0f, 0.5f, 0.0f, 1.0f));
    material->RebuildTextures();
    System().SetWorkerPaused(false);  // wakes the worker, as the frame's Update would
    ASSERT_TRUE(WaitFor([&] { return System().CountFinished() == 1; }));
    // Not integrated until the next Update.
    EXPECT_NEAR(Sample(texture)[2], 255, 1);
    System().Update(false);
    texels = Sample(texture);
    EXPECT_NEAR(texels[0], 255, 1);
    EXPECT_NEAR(texels[1], 128, 1);
    EXPECT_NEAR(texels[2], 0, 1);
    EXPECT_EQ(material->FindInput("colour")->scalar[1], 0.5f);
}

TEST_F(SubstanceTest, TextureUploadsKeepTheirStatesAndRecreateFlags)
{
    System().SetWorkerPaused(true);
    ProceduralTexture* texture = NewProceduralTexture(10);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kPlaceholderUploaded);
    EXPECT_EQ(texture->GetDataWidth(), 1);
    EXPECT_EQ(texture->GetOutputFormat(), kTexFormatRGBA32);

    // Mip count 0 at 256 x 64 becomes the full chain, 9; the size changed, so the device re-creates.
    std::unique_ptr<SubstanceWorkRecord> record(FinishedRecord(nullptr, texture, 256, 64, 0));
    SubstanceOutputImage& image = record->outputs[texture];
    texture->UploadSubstanceOutput(image);
    EXPECT_EQ(texture->CountMipmaps(), 9);
    EXPECT_EQ(texture->GetLastUploadFlags(), 1u);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    texture->UploadSubstanceOutput(image);
    EXPECT_EQ(texture->GetLastUploadFlags(), 0u);
    FreeSubstanceOutputImage(image);
    // A zero-sized output is refused with an error and changes nothing.
    {
        LogCapture log;
        SubstanceOutputImage none;
        texture->UploadSubstanceOutput(none);
        EXPECT_EQ(log.CountContaining("no pixels"), 1u);
        EXPECT_EQ(texture->GetDataWidth(), 256);
    }

    // Baked pixels that hold their chain are uploaded and then dropped; others keep the placeholder.
    struct Case
    {
        TextureParameters parameters;
        std::size_t bytes;
        bool accepted;
    };
    const Case cases[] = {
        { { 32, 32, 6, kTexFormatRGBA32 }, 5460, true },
        { { 32, 32, 6, kTexFormatRGBA32 }, 4096, false },  // the chain needs 5460 bytes
        { { 32, 32, 7, kTexFormatRGBA32 }, 8192, false },  // more levels than 32 x 32 has
        { { 20000, 1, 1, kTexFormatRGBA32 }, 80000, false },
        { { 8, 8, 1, 77 }, 4096, false },
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        ProceduralTexture* baked = NewProceduralTexture(11);
        baked->UnloadFromGfxDevice(false);
        baked->SetBakedData(std::vector<std::uint8_t>(c.bytes, 9), c.parameters);
        baked->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(baked->GetUploadState(), c.accepted ? ProceduralTexture::kBakedUploaded : ProceduralTexture::kPlaceholderUploaded)
            << c.bytes;
        EXPECT_TRUE(baked->GetBakedData().empty());
        EXPECT_EQ(log.CountContaining("baked data"), c.accepted ? 0u : 1u);
    }
    // Stored formats other than 0 and 1 read as 0, which asks the kit for compressed output.
    ProceduralTexture* seven = NewProceduralTexture(12);
    seven->SetStoredFormat(7);
    seven->ThreadAwake();
    EXPECT_EQ(seven->GetStoredFormat(), 0);
    EXPECT_EQ(seven->GetOutputFormat(), 33);
}

TEST_F(SubstanceTest, ValuesAreNormalisedAndClonesGetTheirFlags)
{
    struct Case
    {
        int internalType;
        bool clamp;
        float minimum, maximum;
        float given;
        float stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 4, true, 0, 10, 12.4f, 10 },
        { 4, true, 0, 10, -0.7f, 0 },
        { 4, false, 0, 10, 2.5f, 3 },
        { 4, false, 0, 10, -1.7f, -1 },
        { 4, true, 0, 10, nan, 0 },
        { 4, false, 0, 10, 1e30f, 2147483520.0f },
        { 0, true, -1, 1, 5.0f, 1 },
        { 0, true, -1, 1, nan, -1 },
        { 0, false, -1, 1, 5.0f, 5 },
    };
    for (const Case& c : cases)
    {
        SubstanceInput input = MakeInput("x", c.internalType, 0);
        input.flags = c.clamp ? SubstanceInput::kFlagClamp : 0;
        input.minimum = c.minimum;
        input.maximum = c.maximum;
        SubstanceInputValue value = Value(c.given);
        input.ClampValue(value);
        EXPECT_EQ(value.scalar[0], c.stored) << c.given;
    }
    SubstanceInput enumeration = MakeInput("e", 4, 0);
    enumeration.type = SubstanceInput::kTypeEnumeration;
    enumeration.enumValues = { { 2, "two" }, { 5, "five" }, { 9, "nine" } };
    for (auto [given, stored] : { std::pair{ 5.0f, 5.0f }, std::pair{ 4.0f, 2.0f }, std::pair{ nan, 2.0f }, std::pair{ 1e20f, 2.0f } })
    {
        SubstanceInputValue value = Value(given);
        enumeration.ClampValue(value);
        EXPECT_EQ(value.scalar[0], stored) << given;
    }

    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    ProceduralMaterial* material = NewMaterial(package, { 10 });
    material->SetFlags(0x24);
    ProceduralMaterial* clone = material->Clone();
    m_Materials.push_back(clone);
    EXPECT_EQ(clone->GetFlags(), 0x8Cu);
    EXPECT_EQ(clone->GetTextureIDs(), material->GetTextureIDs());
    // Animation: the rate is 42 ms.
    material->SetLastAnimationTime(1.0f);
    material->GetInputs().push_back(MakeInput("$time", 0, 3));
    material->UpdateAnimation(1.03f);
    EXPECT_EQ(material->GetLastAnimationTime(), 1.0f);
    material->UpdateAnimation(1.05f);
    EXPECT_EQ(material->GetLastAnimationTime(), 1.05f);
    EXPECT_EQ(material->FindInput("$time")->scalar[0], 1.05f);
    material->UpdateAnimation(0.5f);
    EXPECT_EQ(material->FindInput("$time")->scalar[0], 0.5f);
}

TEST_F(SubstanceTest, LinkingSharesRecordsWiresAlphaAndUsesTheCache)
{
    System().SetWorkerPaused(true);
    // Two packages with the same identifiers: one record, two references, each its own colour.
    SubstanceArchive* red = NewPackage(ColourPackage(1, 0, 0));
    SubstanceArchive* green = NewPackage(ColourPackage(0, 1, 0));
    ProceduralMaterial* a = NewMaterial(red, { 10 });
    ProceduralMaterial* b = NewMaterial(green, { 10 });
    std::vector<ProceduralMaterial*> both = { a, b };
    PackSubstances(both);
    ASSERT_NE(a->GetHandleRecord(), nullptr);
    EXPECT_EQ(a->GetHandleRecord(), b->GetHandleRecord());
    EXPECT_EQ(a->GetHandleRecord()->referenceCount, 2);
    EXPECT_NE(a->GetTextures().front()->GetWorkingIdentifier(), b->GetTextures().front()->GetWorkingIdentifier());
    EXPECT_NE(b->FindInput("colour")->linkedIdentifier, a->FindInput("colour")->linkedIdentifier);

    // Alpha from a sibling of the asked type: channel 0 of the sibling's output.
    ProceduralMaterial* alpha = NewMaterial(red, { 10, 11 });
    ProceduralTexture* colour = alpha->GetTextures()[0];
    ProceduralTexture* mask = alpha->GetTextures()[1];
    colour->SetUsageType(1);
    mask->SetUsageType(2);
    colour->SetAlphaSource(2);
    alpha->GetInputs()[0].alteredTexturesUID = { 11 };
    Link(alpha);
    EXPECT_TRUE(alpha->GetInputs()[0].alteredTexturesUID.count(10));
    EXPECT_NE(colour->GetTextureFlags() & ProceduralTexture::kFlagAlteredByInput, 0u);
    System().SetWorkerPaused(false);
    System().QueueFullGeneration(*alpha);  // has a handle: ignored
    System().SubmitRebuild(*alpha);
    System().SetWorkerPaused(false);
    ASSERT_TRUE(WaitFor([&] { return System().CountFinished() == 1; }));
    System().Update(false);
    // The gradient's first row (bottom of the kit's image) is dark, so the alpha of the red
    // texture's first texel is low while its colour stays red.
    const std::vector<std::uint8_t> texels = Sample(colour);
    EXPECT_NEAR(texels[0], 255, 1);
    EXPECT_LT(texels[3], 40);

    // A single clone whose package caches its prototype is not linked again.
    System().SetWorkerPaused(true);
    ProceduralMaterial* original = NewMaterial(red, { 10 });
    original->SetPrototypeName("shared");
    original->SetFlags(original->GetFlags() | ProceduralMaterial::kFlagSharedLinkedData);
    Link(original);
    EXPECT_TRUE(red->HasLinkedData("shared"));
    ProceduralMaterial* clone = original->Clone();
    m_Materials.push_back(clone);
    EXPECT_EQ(clone->GetPrototypeName(), "shared");
    substanceKitSetFailure(kSubstanceOpLink, true);
    Link(clone);
    substanceKitSetFailure(kSubstanceOpLink, false);
    EXPECT_FALSE(clone->IsBroken());
    EXPECT_TRUE(clone->GetHandleRecord()->dataIsCached);
    EXPECT_EQ(clone->GetHandleRecord()->linkedSize, original->GetHandleRecord()->linkedSize);

    // "$randomseed" missing from the package: joins under 0x20, breaks the material otherwise.
    for (bool fixed : { true, false })
    {
        ProceduralMaterial* material = NewMaterial(red, { 10 });
        material->GetInputs()[2].internalIndex = 0;
        material->GetInputs()[2].internalIdentifier = 999;
        material->GetInputs()[0].internalIdentifier = 1;
        material->GetInputs()[1].internalIdentifier = 2;
        if (fixed)
            material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagFixedSizeAndSeed);
        LogCapture log;
        std::vector<ProceduralMaterial*> list = { material };
        PackSubstances(list);
        EXPECT_EQ(material->IsBroken(), !fixed);
        EXPECT_EQ(log.CountContaining("Failed to pack substances (SubstanceInputDesc)"), fixed ? 0u : 1u);
    }
}

TEST_F(SubstanceTest, EveryLayerFailureBreaksTheMaterialWithItsText)
{
    System().SetWorkerPaused(true);
    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    struct Case
    {
        SubstanceKitOperation operation;
        const char* text;
    };
    const Case cases[] = {
        { kSubstanceOpLinkerContextInit, "Failed to initialize substance linker" },
        { kSubstanceOpLinkerSetCallback, "Failed to initialize substance linker" },
        { kSubstanceOpLinkerHandleInit, "Failed to initialize substance linker" },
        { kSubstanceOpPushAssemblyMemory, "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)" },
        { kSubstanceOpOutputShuffle, "Failed to pack substance (ShuffleOutputs)" },
        { kSubstanceOpSelectOutputs, "Failed to pack substances (substanceLinkerHandleSelectOutputs)" },
        { kSubstanceOpLink, "Failed to pack substances (substanceLinkerHandleLink)" },
        { kSubstanceOpHandleInit, "Failed to pack substances (substanceHandleInit)" },
        { kSubstanceOpInputDescription, "Failed to pack substances (SubstanceInputDesc)" },
    };
    for (const Case& c : cases)
    {
        ProceduralMaterial* material = NewMaterial(package, { 10 });
        // Known identifiers: the first link of the package alone is not needed.
        for (std::size_t i = 0; i < material->GetInputs().size(); ++i)
            material->GetInputs()[i].internalIdentifier = std::uint32_t(i + 1);
        LogCapture log;
        substanceKitSetFailure(c.operation, true);
        std::vector<ProceduralMaterial*> list = { material };
        PackSubstances(list);
        substanceKitSetFailure(c.operation, false);
        EXPECT_TRUE(material->IsBroken()) << c.text;
        EXPECT_EQ(material->GetKitHandle(), nullptr) << c.text;
        EXPECT_EQ(log.CountContaining(c.text), 1u) << c.text;
    }
    // An empty list makes no linker at all: a failing linker would have logged.
    LogCapture log;
    substanceKitSetFailure(kSubstanceOpLinkerContextInit, true);
    std::vector<ProceduralMaterial*> none;
    PackSubstances(none);
    EXPECT_EQ(log.Count(), 0u);
}

// A clone shares its original's textures until its first generation asks for textures of its own.
TEST_F(SubstanceTest, ACloneGetsReplacementTexturesBeforeItsFirstGeneration)
{
    System().SetWorkerPaused(true);
    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    ProceduralMaterial* original = NewMaterial(package, { 10, 11 });
    ProceduralTexture* first = original->GetTextures()[0];
    first->SetName("Diffuse");
    first->SetAlphaSource(2);
    ProceduralMaterial* clone = original->Clone();
    m_Materials.push_back(clone);
    ASSERT_EQ(clone->GetTextures()[0], first);
    clone->RebuildTextures();
    ASSERT_EQ(clone->GetTextures().size(), 2u);
    ProceduralTexture* replacement = clone->GetTextures()[0];
    m_ProceduralTextures.push_back(replacement);
    m_ProceduralTextures.push_back(clone->GetTextures()[1]);
    EXPECT_NE(replacement, first);
    EXPECT_EQ(replacement->GetOwner(), clone);
    EXPECT_EQ(replacement->GetTextureUID(), first->GetTextureUID());
    EXPECT_EQ(replacement->GetAlphaSource(), 2);
    EXPECT_EQ(replacement->GetName(), std::string("Diffuse"));
    EXPECT_EQ(replacement->GetReplacedTextureID(), first->GetTextureID());
    EXPECT_NE(replacement->GetTextureFlags() & ProceduralTexture::kFlagRepointMaterial, 0u);
    EXPECT_EQ(clone->GetFlags() & ProceduralMaterial::kFlagNeedsOwnTextures, 0u);
    EXPECT_NE(clone->GetFlags() & ProceduralMaterial::kFlagGenerateWhilePlaying, 0u);  // loading behaviour 0
    EXPECT_EQ(System().CountWaiting(), 1);
    // The original keeps its own textures.
    EXPECT_EQ(original->GetTextures()[0], first);
}

// A material destroyed while the worker renders it waits for that record, which then goes with it:
// nothing of it is left to integrate. (A large output keeps the worker busy long enough.)
TEST_F(SubstanceTest, DestroyingAMaterialTheWorkerRendersWaitsForItsRecord)
{
    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    ProceduralMaterial* material = NewMaterial(package, { 10 });
    material->GetInputs()[1].scalar[0] = material->GetInputs()[1].scalar[1] = 10.0f;  // 1024 x 1024
    System().QueueFullGeneration(*material);
    System().SetWorkerPaused(false);
    ASSERT_TRUE(WaitFor([&] { return System().CountWaiting() == 0; }));
    Forget(material);
    DestroySingleObject(material);
    EXPECT_EQ(System().CountFinished(), 0);
    EXPECT_TRUE(System().IsIdle());
    System().Update(false);
    EXPECT_EQ(m_ProceduralTextures.front()->GetUploadState(), ProceduralTexture::kPlaceholderUploaded);
}

// Update drives animated materials with the game time; a flushing Update, or one during a wait for
// the load batch, does not.
TEST_F(SubstanceTest, UpdateAnimatesRegisteredMaterialsWithTheGameTime)
{
    System().SetWorkerPaused(true);
    TimeManager* clock = GetTimeManager();
    const bool madeClock = clock == nullptr;
    if (madeClock)
    {
        clock = NewObjectWithLabel<TimeManager>(kMemManager);
        AllocateAndRegisterInstanceID(clock);
        SetManagerInContext(ManagerContext::kTimeManager, clock);
    }
    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    ProceduralMaterial* animated = NewMaterial(package, { 10 });
    ProceduralMaterial* still = NewMaterial(package, { 10 });
    Link(animated);
    Link(still);
    // The package has no "$time": the input is the material's alone, which is enough for queueing.
    animated->GetInputs().push_back(MakeInput("$time", 0, 3));
    animated->SetFlags(animated->GetFlags() | ProceduralMaterial::kFlagAnimated);
    System().RegisterAnimated(*animated);
    System().RegisterAnimated(*still);  // not animated: not registered

    clock->SetTime(2.0);
    System().Update(true);
    EXPECT_EQ(System().CountSubmitted(), 0);
    EXPECT_EQ(animated->GetLastAnimationTime(), 0.0f);
    System().Update(false);
    EXPECT_FLOAT_EQ(animated->GetLastAnimationTime(), float(clock->GetCurTime()));
    EXPECT_EQ(System().CountSubmitted(), 1);
    ASSERT_NE(System().FindSubmittedValue(*animated, "$time"), nullptr);
    EXPECT_FLOAT_EQ(System().FindSubmittedValue(*animated, "$time")->scalar[0], float(clock->GetCurTime()));
    EXPECT_FALSE(System().HasSubmittedRecordOf(*still));

    // Destroyed, it leaves the animated list: the next Update touches nothing of it.
    Forget(animated);
    DestroySingleObject(animated);
    clock->SetTime(5.0);
    System().Update(false);
    EXPECT_EQ(System().CountSubmitted(), 0);
    if (madeClock)
    {
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(clock);
    }
}

// A replacement texture re-points the material's texture properties that showed the texture it
// replaced, at its first generated image.
TEST_F(SubstanceTest, AReplacementTextureTakesOverTheMaterialsPropertiesAtItsFirstImage)
{
    CreateGlobalShaderState();
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
    shader->SetScriptText("Shader \"Test/Procedural\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} _Detail (\"D\", 2D) = \"white\" {} }\n"
                          "SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
    shader->AwakeAfterLoad(kDidLoadFromDisk);
    SubstanceArchive* package = NewPackage(ColourPackage(0, 1, 0));
    ProceduralMaterial* original = NewMaterial(package, { 10 });
    ProceduralTexture* shared = original->GetTextures()[0];
    ProceduralMaterial* clone = original->Clone();
    m_Materials.push_back(clone);
    clone->SetShader(PPtr<Shader>(shader));
    Texture2D* other = PixelTexture(1, 1, { 1, 2, 3, 4 });
    clone->SetTexture(FastPropertyName("_MainTex"), shared);
    clone->SetTexture(FastPropertyName("_Detail"), other);
    clone->RebuildTextures();
    ASSERT_NE(clone->GetTextures()[0], shared);
    ProceduralTexture* replacement = clone->GetTextures()[0];
    m_ProceduralTextures.push_back(replacement);
    // Until its first image the material still shows the shared texture.
    auto shown = [&](const char* name) {
        const Tintcraft::PropertySheet* sheet = clone->GetPropertySheet();
        auto entry = sheet != nullptr ? sheet->GetTexEnvs().find(FastPropertyName(name).index) : decltype(sheet->GetTexEnvs().end()){};
        return sheet != nullptr && entry != sheet->GetTexEnvs().end() && entry->second.texEnv != nullptr ? entry->second.texEnv->GetTextureID() : 0;
    };
    EXPECT_EQ(shown("_MainTex"), shared->GetTextureID());
    System().WaitForLoadBatch(nullptr);
    ASSERT_EQ(replacement->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    EXPECT_EQ(shown("_MainTex"), replacement->GetTextureID());
    EXPECT_EQ(shown("_Detail"), other->GetTextureID());
    EXPECT_EQ(replacement->GetTextureFlags() & ProceduralTexture::kFlagRepointMaterial, 0u);
    EXPECT_EQ(original->GetTextures()[0], shared);
    for (Material* material : std::initializer_list<Material*>{ clone, original })
        material->ReleasePropertySheet();
    DestroySingleObject(shader);
    CleanupGlobalShaderState();
}

// A renderer's copy of a procedural material is the material's own clone, with the copy's name,
// owner and shader.
TEST_F(SubstanceTest, ARenderersCopyOfAProceduralMaterialIsItsClone)
{
    System().SetWorkerPaused(true);
    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    ProceduralMaterial* material = NewMaterial(package, { 10 });
    material->SetName("Crate");
    material->SetFlags(0x24);
    // The owner only has to be an object with an instance ID.
    ProceduralTexture* owner = NewProceduralTexture(30);
    Material* copy = Material::CreateInstance(material, *owner);
    ProceduralMaterial* clone = dynamic_cast<ProceduralMaterial*>(copy);
    ASSERT_NE(clone, nullptr);
    m_Materials.push_back(clone);
    EXPECT_STREQ(clone->GetName(), "Crate (Instance)");
    EXPECT_EQ(clone->GetInstanceOwner(), owner->GetInstanceID());
    EXPECT_EQ(clone->GetFlags(), 0x8Cu);
    EXPECT_EQ(clone->GetPackage(), package);
    EXPECT_EQ(clone->GetTextureIDs(), material->GetTextureIDs());
    EXPECT_EQ(Material::CreateInstance(clone, *owner), clone);
}

// Without a processing system procedural objects still come and go.
TEST_F(SubstanceTest, WithoutASystemMaterialsHaveLoadStampZeroAndDestroyQuietly)
{
    DestroySubstanceSystem();
    SubstanceArchive* package = NewPackage(ColourPackage(1, 0, 0));
    ProceduralMaterial* material = NewMaterial(package, { 10 }, 1);
    EXPECT_EQ(material->GetLoadStamp(), 0);
    material->RebuildTextures();
    material->SetInputQueued("colour", Value(1));
    Forget(material);
    DestroySingleObject(material);
}
} // namespace
