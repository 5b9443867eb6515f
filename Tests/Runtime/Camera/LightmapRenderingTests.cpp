// Lightmapped objects on the ES 2.0 device: a shader without forward passes draws its vertex-lit
// passes through the forward loop, and a lightmapped renderer draws the "VERTEXLM" pass with the
// scene's lightmap bound (the ES 1.1 side runs in orvel_gles11_camera_tests).

#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"

#include <gtest/gtest.h>

namespace
{
using LightmapRenderingTest = scenetest::CameraSceneFixture<>;
}

TEST_F(LightmapRenderingTest, ALightmappedObjectDrawsItsLightmapPassWithTheLightmapBound)
{
    Texture2D* green = SolidTexture(0, 255, 0);
    SetLightmaps({ green });
    MakeCamera();
    Material* material = Material::CreateForShader(NewShader(scenetest::kLightmappedShader), 0);
    MeshRenderer& renderer = MakeQuad(*material);
    renderer.SetLightmapIndex(0);
    EXPECT_EQ(RenderFrame(), 1);
    // The missing indirect lightmap reads the black texture: the sum stays the lightmap's green.
    EXPECT_TRUE(Near(Read(32, 24), { 0, 255, 0 })) << Describe(Read(32, 24));
    static const int lightmapOn = ShaderKeywords::GetKeywordIndex("LIGHTMAP_ON");
    EXPECT_TRUE(gShaderKeywords.IsEnabled(lightmapOn));

    renderer.SetLightmapIndex(3); // beyond the scene's lightmaps
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_FALSE(gShaderKeywords.IsEnabled(lightmapOn));
}
