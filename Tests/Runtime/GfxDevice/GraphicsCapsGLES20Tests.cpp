/*
 * Checks how the GLES 2.0 capability probe fills a GraphicsCaps. The first three tests use free
 * functions or a default-constructed struct and need no GL context. The others run InitGLES20Caps
 * on a live context and read the struct that GetGraphicsCaps hands out. Whatever a test wants the
 * probe to see (shell services, driver strings, entry point lookup) has to be set before
 * InitGLES20Caps is called, and several tests probe twice to show that results follow the new
 * input.
 */
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

using namespace gltest;

// The driver text is what follows "OpenGL ES", an optional suffix such as "-CM", and a number.
// Without that prefix, without a number, or with nothing but a blank after it, the answer is
// "n/a".
TEST(GraphicsCapsDriverVersion, TakesTheTextAfterTheVersionNumber)
{
    struct Case { const char* version; const char* driver; };
    const Case cases[] = {
        { "OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6" },
        { "OpenGL ES 2.0 IMGSGX543-97", "IMGSGX543-97" },
        { "OpenGL ES-CM 1.1 Mesa 22.3.6", "Mesa 22.3.6" },
        { "OpenGL ES 2.0", "n/a" },
        { "OpenGL ES 2.0 ", "n/a" },
        { "WebGL ES 2.0 driver", "n/a" },
        { "OpenGL 2.0 ES driver", "n/a" },
        { "OpenGL ES two driver", "n/a" },
        { "", "n/a" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractDriverVersion(c.version), c.driver) << c.version;
    // glGetString returns null when it fails, so null has to give the same answer as an empty
    // string.
    EXPECT_EQ(ExtractDriverVersion(nullptr), "n/a");
}

TEST(GraphicsCapsVideoMemory, NextPowerOfTwoOfPhysicalMemoryOverFour)
{
    // 1000 rounds up to 1024 and a quarter of that is 256; 1024 is already a power of two and
    // stays; 1025 rounds up to 2048 and gives 512. An integer division by four before the rounding
    // would turn 1025 into 256 and fail the last case.
    EXPECT_FLOAT_EQ(EstimateVideoMemoryMB(1000), 256.0f);
    EXPECT_FLOAT_EQ(EstimateVideoMemoryMB(1024), 256.0f);
    EXPECT_FLOAT_EQ(EstimateVideoMemoryMB(1025), 512.0f);
}

TEST(GraphicsCapsDefaults, ProgramStartValues)
{
    // A local object, not the struct from GetGraphicsCaps, so probes run by other tests cannot
    // change these values.
    const GraphicsCaps caps;
    EXPECT_EQ(caps.shaderLevel, 5);
    EXPECT_FLOAT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    // Some formats are on before any probe has run, so a probe must also switch entries off where
    // the driver lacks them.
    EXPECT_TRUE(caps.supportsTextureFormat[13]);
    EXPECT_FALSE(caps.supportsTextureFormat[14]);
    // Entries 7 and 9 start as true; the render-texture lists in MatchesThisMachine leave both
    // out.
    EXPECT_TRUE(caps.supportsRenderTextureFormat[7]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[9]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.supportsFixedFunction);
}

class GLES20CapsTest : public GLContextTest
{
protected:
    // Static, so that its address fits the plain function pointer in the shell services.
    static std::int32_t PhysicalMemory1000() { return 1000; }
};

// What the probe finds on this machine's software renderer.
TEST_F(GLES20CapsTest, MatchesThisMachine)
{
    // Replaces the real memory size, so the video memory figure does not depend on the machine:
    // 1000 gives the 256 expected below.
    GetGfxDeviceShellServices().getPhysicalMemoryMB = &PhysicalMemory1000;
    GraphicsCaps& caps = GetGraphicsCaps();
    InitGLES20Caps(caps);

    // Only a part is compared, because the renderer string carries further details that vary
    // between builds.
    EXPECT_NE(caps.rendererString.find("llvmpipe"), std::string::npos);
    EXPECT_EQ(caps.driverVersionString, "Mesa 22.3.6");
    EXPECT_EQ(caps.fixedVersionString, caps.versionString);
    EXPECT_FLOAT_EQ(caps.videoMemoryMB, 256.0f);
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.maxLights, 4);

    // The table copies each value when it is built, so it has to come after InitGLES20Caps. The
    // name is there to tell which entry failed.
    struct IntCap { const char* name; std::int32_t actual; std::int32_t expected; };
    const IntCap ints[] = {
        { "maxTexUnits", caps.maxTexUnits, 8 }, // 192 combined units, clamped
        { "maxTexImageUnits", caps.maxTexImageUnits, 8 },
        { "maxTextureSize", caps.maxTextureSize, 16384 },
        { "maxCubeMapSize", caps.maxCubeMapSize, 16384 },
        { "maxRenderTextureSize", caps.maxRenderTextureSize, 16384 },
        { "maxAnisoLevel", caps.maxAnisoLevel, 16 },
        { "maxVertexAttribs", caps.maxVertexAttribs, 16 },
        { "maxVaryingVectors", caps.maxVaryingVectors, 32 },
        { "maxMRTs", caps.maxMRTs, 4 },
        { "maxSamples", caps.maxSamples, 0 },
        { "npot", caps.npot, 2 },
    };
    for (const IntCap& c : ints)
        EXPECT_EQ(c.actual, c.expected) << c.name;

    struct BoolCap { const char* name; bool actual; bool expected; };
    // These are copies too: a probe run after this point would not show in the table.
    const BoolCap bools[] = {
        { "hasAnisoFilter", caps.hasAnisoFilter, true },
        { "hasMipLevelBias", caps.hasMipLevelBias, false },
        { "hasMipMaxLevel", caps.hasMipMaxLevel, true },
        { "hasAppleMSAA", caps.hasAppleMSAA, false },
        { "hasImgMSAA", caps.hasImgMSAA, false },
        { "hasMultiSample", caps.hasMultiSample, false },
        { "hasBlendMinMax", caps.hasBlendMinMax, true },
        { "hasRGTextures", caps.hasRGTextures, true },
        { "hasSRGBReadWrite", caps.hasSRGBReadWrite, false },
        { "hasStencil", caps.hasStencil, true },
        { "hasRenderTargetStencil", caps.hasRenderTargetStencil, true },
        { "hasTwoSidedStencil", caps.hasTwoSidedStencil, true },
        { "hasNativeDepthTexture", caps.hasNativeDepthTexture, true },
        { "hasNativeShadowMap", caps.hasNativeShadowMap, false },
        { "hasDepth24", caps.hasDepth24, true },
        { "hasVertexHalfFloat", caps.hasVertexHalfFloat, true },
        { "hasVertexArrayObject", caps.hasVertexArrayObject, true },
        { "hasMapBuffer", caps.hasMapBuffer, true },
        { "hasDiscardFramebuffer", caps.hasDiscardFramebuffer, true },
        { "hasDebugMarker", caps.hasDebugMarker, false },
        { "hasHalfFloatLinearFilter", caps.hasHalfFloatLinearFilter, true },
        { "hasNVMRT", caps.hasNVMRT, true },
        { "hasAlphaTestQCOM", caps.hasAlphaTestQCOM, false },
        { "isMali", caps.isMali, false },
        { "isAdreno", caps.isAdreno, false },
        { "skipLowAlphaTest", caps.skipLowAlphaTest, false },
        { "needsDefaultTargetAtFrameStart", caps.needsDefaultTargetAtFrameStart, false },
        { "useStreamingVertexBuffers", caps.useStreamingVertexBuffers, false },
        { "colorMaskWorkaround", caps.colorMaskWorkaround, false },
        { "hasGLSL", caps.hasGLSL, true },
    };
    for (const BoolCap& c : bools)
        EXPECT_EQ(c.actual, c.expected) << c.name;

    // Texture formats: 5, 8, 9 off, and 6 (32-bit floats go up converted); DXT through s3tc; ETC1;
    // no PVRTC, ATC or Apple BGRA.
    const int supportedTex[] = { 0, 1, 2, 3, 4, 7, 10, 11, 12, 13, 34 };
    // Together the two lists cover 0 to 13 and 30 to 37; entries 14 to 29 are not checked.
    const int unsupportedTex[] = { 5, 6, 8, 9, 30, 31, 32, 33, 35, 36, 37 };
    for (int f : supportedTex)
        EXPECT_TRUE(caps.supportsTextureFormat[f]) << "texture format " << f;
    for (int f : unsupportedTex)
        EXPECT_FALSE(caps.supportsTextureFormat[f]) << "texture format " << f;

    // Render-texture formats: colour, depth, half float, the three 16-bit framebuffer tests, RG and R half.
    const int supportedRT[] = { 0, 1, 2, 4, 5, 6, 13, 15 };
    const int unsupportedRT[] = { 3, 8, 10, 11, 12, 14 };
    for (int f : supportedRT)
        EXPECT_TRUE(caps.supportsRenderTextureFormat[f]) << "render texture format " << f;
    for (int f : unsupportedRT)
        EXPECT_FALSE(caps.supportsRenderTextureFormat[f]) << "render texture format " << f;
}

// The probe tries out render-texture formats on framebuffers, and must put back what the caller
// had bound.
TEST_F(GLES20CapsTest, FormatTestLeavesPreviousBindingsInPlace)
{
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    // A renderbuffer other than 0 is bound on purpose: with none bound, a probe that merely reset
    // the binding to 0 would pass as well.
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    InitGLES20Caps(GetGraphicsCaps());
    EXPECT_EQ(GetInt(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(m_Context->Framebuffer()));
    EXPECT_EQ(GetInt(GL_RENDERBUFFER_BINDING), static_cast<GLint>(renderbuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &renderbuffer);
}

// Vendor branches, driven by describing other drivers to the probe.
TEST_F(GLES20CapsTest, AdrenoWithoutCubeDepthLosesRenderTargetStencil)
{
    // The probe keeps using this object through its address, so it must outlive each
    // InitGLES20Caps call, and an edit to it counts at the next probe without being set again.
    GLCapsProbeOverrides overrides;
    overrides.renderer = "Adreno (TM) 320";
    // The override replaces the driver's own list, so these two extensions are all the probe
    // finds. Packed depth-stencil is enough for hasStencil, but on this renderer stencil in render
    // targets also depends on the cube depth extension.
    overrides.extensions = "GL_OES_packed_depth_stencil GL_OES_depth_texture";
    SetGLCapsProbeOverrides(&overrides);
    GraphicsCaps& caps = GetGraphicsCaps();
    InitGLES20Caps(caps);
    EXPECT_TRUE(caps.isAdreno);
    EXPECT_TRUE(caps.adrenoWorkaround);
    EXPECT_TRUE(caps.skipLowAlphaTest);
    EXPECT_TRUE(caps.useStreamingVertexBuffers);
    EXPECT_TRUE(caps.needsDefaultTargetAtFrameStart);
    EXPECT_TRUE(caps.hasStencil);
    EXPECT_FALSE(caps.hasRenderTargetStencil);
    EXPECT_FALSE(caps.hasStencilInDepthTexture);

    // Only the cube depth extension is new, so it alone accounts for the two flags turning true.
    overrides.extensions = "GL_OES_packed_depth_stencil GL_OES_depth_texture GL_OES_depth_texture_cube_map";
    InitGLES20Caps(caps);
    EXPECT_TRUE(caps.hasRenderTargetStencil);
    EXPECT_TRUE(caps.hasStencilInDepthTexture);
}

TEST_F(GLES20CapsTest, PowerVRAndMaliBranches)
{
    GLCapsProbeOverrides overrides;
    overrides.renderer = "PowerVR SGX 543";
    overrides.version = "OpenGL ES 2.0 IMGSGX543-97";
    // The first name turns on formats 30 to 33 and the second turns on 37. What is left out
    // matters too: no s3tc means format 10 is off, and no packed depth-stencil means no stencil.
    overrides.extensions = "GL_IMG_texture_compression_pvrtc GL_APPLE_texture_format_BGRA8888";
    SetGLCapsProbeOverrides(&overrides);
    GraphicsCaps& caps = GetGraphicsCaps();
    InitGLES20Caps(caps);
    EXPECT_EQ(caps.driverVersionString, "IMGSGX543-97");
    EXPECT_TRUE(caps.skipLowAlphaTest);
    EXPECT_TRUE(caps.needsDefaultTargetAtFrameStart);
    EXPECT_FALSE(caps.isAdreno);
    EXPECT_FALSE(caps.isMali);
    for (int f = 30; f <= 33; ++f)
        EXPECT_TRUE(caps.supportsTextureFormat[f]);
    EXPECT_TRUE(caps.supportsTextureFormat[37]);
    EXPECT_FALSE(caps.supportsTextureFormat[10]);
    EXPECT_FALSE(caps.hasStencil);
    // This short list gives 1, where the machine's own driver gives 2 in MatchesThisMachine.
    EXPECT_EQ(caps.npot, 1);

    // Version and extensions still describe the PowerVR driver, so the renderer name alone picks
    // the branch. skipLowAlphaTest was true a moment ago and must be cleared by the second probe.
    overrides.renderer = "Mali-400 MP";
    InitGLES20Caps(caps);
    EXPECT_TRUE(caps.isMali);
    EXPECT_FALSE(caps.skipLowAlphaTest);
    EXPECT_TRUE(caps.useStreamingVertexBuffers);
}

TEST_F(GLES20CapsTest, ExtensionNamedOnlyAsPrefixIsNotDetected)
{
    GLCapsProbeOverrides overrides;
    // The first entry begins with GL_OES_depth24 and the second ends with GL_OES_mapbuffer. A
    // plain substring search would find both, so a name has to match a whole entry from its first
    // to its last character.
    overrides.extensions = "GL_OES_depth24_extended GL_XGL_OES_mapbuffer";
    SetGLCapsProbeOverrides(&overrides);
    GraphicsCaps& caps = GetGraphicsCaps();
    InitGLES20Caps(caps);
    EXPECT_FALSE(caps.hasDepth24);
    EXPECT_FALSE(caps.hasMapBuffer);
}

namespace
{
void* NoEntryPoints(const char*) { return nullptr; }
std::int32_t Generation10() { return 10; }
// True for exactly this pair of bounds, so the workaround flag also shows that the probe asks for
// the range 4.3 to 5.0.
bool VersionInRange(const char* low, const char* high) { return std::string(low) == "4.3" && std::string(high) == "5.0"; }
} // namespace

TEST_F(GLES20CapsTest, CapabilitiesNeedingMissingEntryPointsStayOff)
{
    // The driver still lists its extensions, but no function can be resolved. Capabilities that
    // call extension functions must then stay off, or the device would later call a null pointer;
    // maxMRTs drops from 4 to 1 for the same reason.
    SetGLProcAddressLookup(&NoEntryPoints);
    GraphicsCaps& caps = GetGraphicsCaps();
    InitGLES20Caps(caps);
    EXPECT_EQ(gGLExtensions.mapBuffer, nullptr);
    EXPECT_FALSE(caps.hasMapBuffer);
    EXPECT_FALSE(caps.hasDiscardFramebuffer);
    EXPECT_FALSE(caps.hasNVMRT);
    EXPECT_EQ(caps.maxMRTs, 1);
    // Extensions without entry points are unaffected.
    EXPECT_TRUE(caps.hasVertexArrayObject);
}

TEST_F(GLES20CapsTest, ColorMaskWorkaroundOnlyOnIPad2WithOldSystem)
{
    GetGfxDeviceShellServices().getDeviceGeneration = &Generation10;
    InitGLES20Caps(GetGraphicsCaps());
    // The device generation alone is not enough; the system version check has to agree as well.
    EXPECT_FALSE(GetGraphicsCaps().colorMaskWorkaround);
    GetGfxDeviceShellServices().compareSystemVersion = &VersionInRange;
    InitGLES20Caps(GetGraphicsCaps());
    EXPECT_TRUE(GetGraphicsCaps().colorMaskWorkaround);
}
