// The Shader asset: the built-in default, unsupported sources, reparsing, reloading every shader,
// name lookups while parsing (fallbacks, UsePass, cycles) and the script mapper's table.

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

using namespace shadertest;

namespace
{
class ShaderAssetTest : public AssetTest
{
};

const char kGreen[] = "Shader \"Green\" { SubShader { Pass { Cull Off Color (0, 1, 0, 1) } } }";
const char kRed[] = "Shader \"Red\" { SubShader { Pass { Cull Off Color (1, 0, 0, 1) } } }";
} // namespace

TEST_F(ShaderAssetTest, BuiltInDefaultDrawsMagentaOnBothWindings)
{
    EXPECT_EQ(Shader::GetDefaultSource().size(), 150u);
    Shader* shader = Shader::GetDefault();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Shader::GetDefault(), shader);
    EXPECT_EQ(shader->GetHideFlags(), 13);
    EXPECT_STREQ(shader->GetName(), "Default");
    EXPECT_EQ(shader->GetParsed(), Shader::GetSharedDefaultParsed());
    EXPECT_FALSE(shader->IsSupported());
    // One pass, culling off, one stage combining the constant opaque magenta.
    Tintcraft::IntShader& form = *shader->GetParsed();
    ASSERT_EQ(form.GetSubShaderCount(), 1);
    ASSERT_EQ(form.GetSubShader(0).GetPassCount(), 1);
    Tintcraft::Pass& pass = *form.GetSubShader(0).GetPass(0);
    ASSERT_EQ(pass.GetStages().size(), 1u);
    EXPECT_TRUE(pass.GetStages()[0].hasConstantColor);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(pass.GetStages()[0].constantColor[i].val, i == 1 ? 0.0f : 1.0f);
    for (bool clockwise : { false, true })
    {
        Clear(0, 0, 1);
        DrawWith(*shader, 0, clockwise);
        EXPECT_PIXEL(Read(), 255, 0, 255);
    }
    EXPECT_EQ(ShaderGetDefault(), shader);
}

TEST_F(ShaderAssetTest, SourceThatDoesNotParseIsUnsupportedAndDrawsMagenta)
{
    gltest::ConsoleCapture console;
    Shader* shader = NewShader("Shader \"Broken/One\" { SubShader { Pass { Colr (1, 0, 0, 1) } } }");
    EXPECT_NE(console.Text().find("Unsupported: Broken/One\n"), std::string::npos) << console.Text();
    EXPECT_FALSE(shader->IsSupported());
    // The declared name, read before the parse failed; not the (empty) object name.
    EXPECT_STREQ(shader->GetName(), "Broken/One");
    EXPECT_EQ(shader->GetParsed(), Shader::GetSharedDefaultParsed());
    DrawWith(*shader, 0, true);
    EXPECT_PIXEL(Read(), 255, 0, 255);
    // A name holding format directives reaches the console as text.
    gltest::ConsoleCapture second;
    NewShader("Shader \"%s%n%d\" { SubShader { Pass { Colr } } }");
    EXPECT_NE(second.Text().find("Unsupported: %s%n%d\n"), std::string::npos) << second.Text();
}

TEST_F(ShaderAssetTest, SetScriptParsesAgain)
{
    Shader* shader = NewShader(kGreen);
    ASSERT_TRUE(shader->IsSupported());
    DrawWith(*shader);
    EXPECT_PIXEL(Read(), 0, 255, 0);
    EXPECT_TRUE(shader->SetScript(kRed));
    EXPECT_STREQ(shader->GetName(), "Red");
    DrawWith(*shader);
    EXPECT_PIXEL(Read(), 255, 0, 0);
    EXPECT_FALSE(shader->SetScript("Shader \"Red\" { SubShader { Pass { Cull Off Colr } } }"));
    EXPECT_EQ(shader->GetParsed(), Shader::GetSharedDefaultParsed());
    EXPECT_TRUE(shader->SetScript(kGreen));
    DrawWith(*shader);
    EXPECT_PIXEL(Read(), 0, 255, 0);
}

TEST_F(ShaderAssetTest, ReloadAllParsesEveryShaderAgainAndDrawsTheSamePixels)
{
    Shader* green = NewShader(kGreen);
    Shader* blend = NewShader("Shader \"Half\" { SubShader { Pass { Cull Off Blend SrcAlpha OneMinusSrcAlpha "
                              "Color (1, 1, 0, 0.5) } } }");
    Shader* broken = NewShader("Shader \"Broken\" { SubShader { Pass { Colr } } }");
    auto drawAll = [&]() {
        std::vector<Pixel> pixels;
        for (Shader* s : { green, blend, broken })
        {
            Clear(0, 0, 1);
            DrawWith(*s);
            pixels.push_back(Read());
        }
        return pixels;
    };
    const std::vector<Pixel> before = drawAll();
    EXPECT_PIXEL(before[0], 0, 255, 0);
    EXPECT_PIXEL(before[1], 128, 128, 128);
    EXPECT_PIXEL(before[2], 255, 0, 255);
    Tintcraft::IntShader* oldForm = green->GetParsed();
    Shader::ReloadAll();
    EXPECT_NE(green->GetParsed(), oldForm);
    EXPECT_FALSE(green->NeedsParse());
    EXPECT_EQ(drawAll(), before);
    // A parse right after a reload deletes the fresh form once; the reloaded one is not deleted
    // a second time.
    EXPECT_TRUE(green->SetScript(kRed));
    Shader::ReloadAll();
    Shader::ReloadAll();
    EXPECT_TRUE(green->SetScript(kGreen));
    EXPECT_EQ(drawAll(), before);
}

TEST_F(ShaderAssetTest, FallbackCopiesTheOtherShadersSubShadersSharingPasses)
{
    // A baked shader resolves names only within its dependency list.
    Shader* base = NewShader("Shader \"Base\" { SubShader { Tags { \"Queue\" = \"Transparent+1\" }\n"
                             "Pass { Name \"MAIN\" Cull Off Color (0, 1, 0, 1) } } }");
    ASSERT_TRUE(base->IsSupported());
    Tintcraft::IntShader& baseForm = *base->GetParsed();
    auto baked = [&](const std::string& source) {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
        shader->SetShaderIsBaked(true);
        shader->GetDependencies().push_back(PPtr<Shader>(base));
        shader->SetScriptText(source);
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        return shader;
    };
    gltest::ConsoleCapture console;
    Shader* top = baked("Shader \"Top\" { SubShader { Pass { BlendOp Sub } } Fallback \"Base\" }");
    ASSERT_TRUE(top->IsSupported());
    Tintcraft::IntShader& form = *top->GetParsed();
    Tintcraft::SubShader& copy = form.GetSubShader(form.GetSubShaderCount() - 1);
    EXPECT_EQ(copy.GetPass(0), baseForm.GetSubShader(0).GetPass(0));
    EXPECT_EQ(copy.GetPass(0)->GetRefCount(), 2);
    EXPECT_EQ(form.GetQueue(form.GetSubShaderCount() - 1), 3001);
    // UsePass shares the named pass; a missing fallback is reported on the console, also when a
    // shader of that name is loaded but not in the list.
    NewMappedShader("Nowhere", kRed);
    Shader* user = baked("Shader \"U\" { SubShader { UsePass \"Base/MAIN\" } Fallback \"Nowhere\" }");
    ASSERT_TRUE(user->IsSupported());
    EXPECT_EQ(user->GetParsed()->GetSubShader(0).GetPass(0), baseForm.GetSubShader(0).GetPass(0));
    EXPECT_NE(console.Text().find("Shader 'U': fallback shader 'Nowhere' not found\n"), std::string::npos)
        << console.Text();
    DrawWith(*user);
    EXPECT_PIXEL(Read(), 0, 255, 0);
    // UsePass of a pass name in lower case finds nothing: the sub-shader is dropped.
    EXPECT_FALSE(baked("Shader \"V\" { SubShader { UsePass \"Base/main\" } }")->IsSupported());
    // Destroying the fallback keeps the shared passes alive for the copies.
    DestroySingleObject(base);
    Clear(0, 0, 1);
    DrawWith(*user);
    EXPECT_PIXEL(Read(), 0, 255, 0);
}

TEST_F(ShaderAssetTest, LookupsWhileParsingFindNeitherTheShaderBeingParsedNorUnsupportedOnes)
{
    gltest::ConsoleCapture console;
    // UsePass of the shader itself: not found, so its sub-shader is dropped and the next draws.
    Shader* self = NewMappedShader("Self", "Shader \"Self\" { SubShader { UsePass \"Self/P\" }\n"
                                           "SubShader { Pass { Name \"P\" Cull Off Color (0, 1, 0, 1) } } }");
    ASSERT_TRUE(self->IsSupported());
    EXPECT_EQ(self->GetParsed()->GetSubShaderCount(), 1);
    // A fallback to a shader that did not parse is not found: no magenta copy makes the shader
    // look supported.
    GetGraphicsCaps().hasBlendSub = false;
    NewMappedShader("Bad", "Shader \"Bad\" { SubShader { Pass { Colr } } }");
    Shader* leaning = NewMappedShader("Leaning", "Shader \"Leaning\" { SubShader { Pass { BlendOp Sub } } Fallback \"Bad\" }");
    EXPECT_FALSE(leaning->IsSupported());
    EXPECT_NE(console.Text().find("Shader 'Leaning': fallback shader 'Bad' not found\n"), std::string::npos)
        << console.Text();
    EXPECT_NE(console.Text().find("Unsupported: Leaning\n"), std::string::npos) << console.Text();
}

TEST_F(ShaderAssetTest, FallbackCycleEndsAndSurvivesReloadAll)
{
    gltest::ConsoleCapture console;
    Shader* a = NewMappedShader("A", "Shader \"A\" { SubShader { Pass { Cull Off Color (1, 0, 0, 1) } } Fallback \"B\" }");
    Shader* b = NewMappedShader("B", "Shader \"B\" { SubShader { Pass { Cull Off Color (0, 1, 0, 1) } } Fallback \"A\" }");
    ASSERT_TRUE(a->IsSupported());
    ASSERT_TRUE(b->IsSupported());
    // A parsed first, while B was not loaded yet; B then took A's sub-shader.
    EXPECT_EQ(a->GetParsed()->GetSubShaderCount(), 1);
    EXPECT_EQ(b->GetParsed()->GetSubShaderCount(), 2);
    // Reloading drops every form first: the nested parses a lookup starts never meet a freed
    // one, and the cycle ends at the shader whose parse is running.
    const std::size_t before = console.Text().size();
    Shader::ReloadAll();
    Shader::ReloadAll();
    ASSERT_TRUE(a->IsSupported());
    ASSERT_TRUE(b->IsSupported());
    EXPECT_NE(console.Text().find("fallback shader '", before), std::string::npos) << console.Text();
    DrawWith(*a);
    EXPECT_PIXEL(Read(), 255, 0, 0);
    DrawWith(*b);
    EXPECT_PIXEL(Read(), 0, 255, 0);
    EXPECT_TRUE(a->SetScript("Shader \"A\" { SubShader { Pass { Cull Off Color (0, 0, 1, 1) } } Fallback \"B\" }"));
    Clear(0, 0, 0);
    DrawWith(*a);
    EXPECT_PIXEL(Read(), 0, 0, 255);
}

TEST_F(ShaderAssetTest, ShadowPassesAndTagQueries)
{
    Shader* shader = NewShader("Shader \"S\" { SubShader { Tags { \"RenderType\" = \"Opaque\" }\n"
                               "Pass { Cull Off Color (1, 1, 1, 1) }\n"
                               "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 0, 0, 1) } }\n"
                               "SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { Color (1, 0, 0, 1) } } }");
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
    EXPECT_EQ(shader->GetShadowCasterPass(), shader->GetParsed()->GetSubShader(0).GetPass(1));
    EXPECT_EQ(shader->GetShadowCollectorPass(), nullptr);
    EXPECT_TRUE(shader->CastsShadows(0));
    EXPECT_TRUE(shader->CastsShadows(1)); // through the shader's caster
    const std::int32_t renderType = GetShaderTagID("RenderType");
    EXPECT_EQ(shader->FindSubShaderWithTag(renderType, GetShaderTagID("transparent")), 1);
    EXPECT_EQ(shader->FindSubShaderWithTag(renderType, GetShaderTagID("Opaque")), 0);
    EXPECT_EQ(shader->FindSubShaderWithTag(renderType, GetShaderTagID("Overlay")), -1);
    EXPECT_EQ(shader->GetPassCount(0), 2);
    EXPECT_EQ(shader->GetPassCount(7), 0);
    EXPECT_EQ(shader->ApplyPass(0, 9, nullptr), nullptr);
}

TEST_F(ShaderAssetTest, ScriptMapperLookupsAndAliases)
{
    Shader* visible = NewMappedShader("Diffuse", kGreen);
    Shader* hidden = NewMappedShader("Diffuse", kRed);
    hidden->SetHideFlags(13);
    // Visible first, internal second: the visible one stays.
    EXPECT_EQ(Mapper().LookupShader("Diffuse"), visible);
    // The alias table maps old names with their leading space.
    EXPECT_EQ(Mapper().LookupShader(" Diffuse"), visible);
    EXPECT_EQ(FindShaderAlias(" Diffuse"), std::string("Diffuse"));
    EXPECT_EQ(FindShaderAlias("Diffuse"), nullptr);
    EXPECT_EQ(FindShaderAlias("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), std::string("Nature/Terrain/Diffuse"));
    {
        gltest::LogMessages log;
        EXPECT_EQ(Mapper().LookupShader("Nothing/Here"), nullptr);
        EXPECT_EQ(log.Count(), 0u);
    }
    // Internal first, visible second: the visible later one replaces it.
    Shader* internal = NewMappedShader("Specular", kRed);
    internal->SetHideFlags(13);
    EXPECT_EQ(Mapper().LookupShader("Specular"), internal);
    Shader* later = NewMappedShader("Specular", kGreen);
    EXPECT_EQ(Mapper().LookupShader(" Glossy"), later);
    // A destroyed shader is skipped.
    DestroySingleObject(later);
    EXPECT_EQ(Mapper().LookupShader("Specular"), internal);
    // A found shader is recorded in the parsing shader's list once.
    Shader* user = NewShader("Shader \"User\" { SubShader { Pass { BlendOp Sub } } Fallback \" Diffuse\" }");
    ASSERT_EQ(user->GetDependencies().size(), 1u);
    EXPECT_EQ(user->GetDependencies()[0], PPtr<Shader>(visible));
}

TEST_F(ShaderAssetTest, StoredShadersAndScriptMapperRoundTrip)
{
    Shader* a = NewShader(kGreen);
    Mapper().AddShader(*a, "Green");
    // A shader already recorded keeps its first name.
    Mapper().AddShader(*a, "Other");
    Shader* b = NewMappedShader("B", "Shader \"B\" { SubShader { Pass { BlendOp Sub } } Fallback \"Green\" }");
    EXPECT_EQ(Mapper().GetObjectToName().size(), 2u);
    ASSERT_EQ(b->GetDependencies().size(), 1u);
    // Stored as baked: after loading, its names resolve within the stored list.
    b->SetShaderIsBaked(true);
    ScriptMapper* mapper = &Mapper();
    ScriptMapper* loaded = dynamic_cast<ScriptMapper*>(WriteAndLoad({ a, b, mapper }, 3));
    ASSERT_NE(loaded, nullptr);
    SetManagerInContext(ManagerContext::kScriptMapper, loaded);
    m_Mapper = loaded;
    Shader* green = loaded->LookupShader("Green");
    ASSERT_NE(green, nullptr);
    EXPECT_STREQ(green->GetName(), "Green");
    EXPECT_TRUE(green->IsSupported());
    EXPECT_EQ(loaded->LookupShader("Other"), nullptr); // a shader keeps the first name it was given
    Shader* loadedB = loaded->LookupShader("B");
    ASSERT_NE(loadedB, nullptr);
    ASSERT_EQ(loadedB->GetDependencies().size(), 1u);
    EXPECT_EQ(loadedB->GetDependencies()[0], PPtr<Shader>(green));
    DrawWith(*green);
    EXPECT_PIXEL(Read(), 0, 255, 0);
}
