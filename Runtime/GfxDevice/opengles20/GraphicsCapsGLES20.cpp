/*
 * Fills one GraphicsCaps record in a single ordered pass over the current ES 2.0 context, so a
 * context must be current when it runs. The shared start step comes first, because everything
 * after it reads the extension report, the entry-point table and the vendor flags. Later steps
 * build on flags stored by earlier ones, such as the render-texture formats on RG support and
 * stencil in depth textures on two depth flags, so the order of assignments matters. Optional
 * features are mostly accepted when the extension is reported and, where the code tests them, its
 * entry points were resolved.
 */
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"

#include "Runtime/GfxDevice/GLCapsProbe.h"
#include "Runtime/GfxDevice/GLDriverInfo.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GLRenderSurface.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

namespace
{

bool Has(const char* extension)
{
    return IsGLExtensionSupported(extension);
}
} // namespace

void InitGLES20Caps(GraphicsCaps& caps)
{
    // 1. Driver strings, extension report, video memory; 2. extension entry points (and the
    // vendors the renderer string names).
    StartCapsProbeGL(caps);
    // The function pointers are tested next to the extension names below, since a driver can
    // report an extension whose entry point did not resolve, and a call through null would crash.
    const GLExtensionEntryPoints& ext = gGLExtensions;

    // 3. Shader model and lights.
    caps.shaderLevel = 30;
    caps.supportsForwardPath = true;
    caps.maxLights = 4;

    // 4. Texturing limits.
    ProbeTextureFilteringCapsGL(caps);
    // The limit is held within 1 to 8 and shared by all three unit counts: a driver reporting 32
    // combined units gives 8, one reporting 0 gives 1.
    const GLint textureUnits = std::clamp<GLint>(GetGLInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8), 1, 8);
    caps.maxTexUnits = caps.maxTexCoords = caps.maxTexImageUnits = textureUnits;
    caps.maxTextureSize = GetGLInteger(GL_MAX_TEXTURE_SIZE, caps.maxTextureSize);
    caps.maxCubeMapSize = GetGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, caps.maxCubeMapSize);
    // Render textures are bounded by the renderbuffer limit, not by the texture limit two lines
    // up.
    caps.maxRenderTextureSize = GetGLInteger(GL_MAX_RENDERBUFFER_SIZE, caps.maxRenderTextureSize);

    // 5. Multisampling.
    caps.hasAppleMSAA = Has("GL_APPLE_framebuffer_multisample");
    // The IMG path needs both of its functions here. The Apple flag above rests on the name alone,
    // so code using that path tests the function pointer itself before calling.
    caps.hasImgMSAA = Has("GL_IMG_multisampled_render_to_texture") && ext.renderbufferStorageMultisampleIMG &&
        ext.framebufferTexture2DMultisampleIMG;
    // IMG renders multisampled straight into a texture and resolves implicitly. Apple's extension
    // needs an explicit resolve call, so it does not count as automatic.
    caps.hasMultiSampleAutoResolve = caps.hasImgMSAA;
    caps.hasMultiSample = caps.hasAppleMSAA || caps.hasImgMSAA;

    // 6. Blending, fixed flags, non-power-of-two textures, render to texture.
    caps.hasBlendSquare = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSub = true;
    // Min and max blend equations are an extension in ES 2.0, while subtraction and separate alpha
    // blending are core and therefore set without a test.
    caps.hasBlendMinMax = Has("GL_EXT_blend_minmax");
    SetEngineFlagsGL(caps, true);
    // Either extension gives 2, otherwise the value is 1. Core ES 2.0 samples non-power-of-two
    // textures only with clamped wrapping and no mipmaps.
    caps.npot = caps.npotRT = (Has("GL_OES_texture_npot") || Has("GL_ARB_texture_non_power_of_two")) ? 2 : 1;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;

    // 7. Texture formats.
    // 32-bit float images have no ES 2.0 format: they go up converted to RGBA32.
    caps.supportsTextureFormat[kTexFormatARGBFloat] = false;
    ProbeCompressedTextureFormatsGL(caps, true);
    caps.supportsTextureFormat[kTexFormatBGRA32] = Has("GL_APPLE_texture_format_BGRA8888");

    // 8. Half-float colour buffers and RG textures.
    const bool halfFloatTargets = Has("GL_EXT_color_buffer_half_float") && Has("GL_OES_texture_half_float");
    // Has to be set before the one- and two-channel half-float formats below, which read it.
    caps.hasRGTextures = Has("GL_EXT_texture_rg");
    caps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
    caps.supportsRenderTextureFormat[kRTFormatARGBHalf] = halfFloatTargets;
    caps.supportsRenderTextureFormat[kRTFormatRGHalf] = halfFloatTargets && caps.hasRGTextures;
    caps.supportsRenderTextureFormat[kRTFormatRHalf] = halfFloatTargets && caps.hasRGTextures;
    caps.supportsRenderTextureFormat[kRTFormatCode8] = false;
    caps.supportsRenderTextureFormat[kRTFormatCode10] = false;

    // 9. Render-target format tests.
    ProbeSixteenBitRenderTextureFormatsGL(caps, FramebufferCallsCore());

    // 10. Vendors, depth and stencil, and the remaining extensions.
    const bool isPowerVR = RendererStringHasGL(caps, "PowerVR");
    const bool packedDepthStencil = Has("GL_OES_packed_depth_stencil");
    caps.hasStencil = packedDepthStencil;
    // On Adreno, packed depth-stencil alone is not enough. With that extension but without depth
    // cube maps, hasStencil is true and this flag stays false, so depth textures get no stencil
    // attachment.
    caps.hasRenderTargetStencil = packedDepthStencil && !(caps.isAdreno && !Has("GL_OES_depth_texture_cube_map"));
    caps.hasTwoSidedStencil = packedDepthStencil;
    caps.hasNativeDepthTexture = Has("GL_OES_depth_texture") || Has("GL_GOOGLE_depth_texture");
    caps.supportsRenderTextureFormat[kRTFormatDepth] = caps.hasNativeDepthTexture;
    // Combines two flags assigned just above, so it must stay after both of them.
    caps.hasStencilInDepthTexture = caps.hasRenderTargetStencil && caps.hasNativeDepthTexture;
    caps.hasDepth24 = Has("GL_OES_depth24");
    caps.hasNativeShadowMap = Has("GL_EXT_shadow_samplers");
    caps.supportsRenderTextureFormat[kRTFormatShadowMap] = caps.hasNativeShadowMap;
    caps.hasVertexHalfFloat = Has("GL_OES_vertex_half_float");
    caps.hasSRGBReadWrite = Has("GL_EXT_sRGB") && Has("GL_NV_sRGB_formats");
    caps.adrenoWorkaround = caps.isAdreno;
    caps.hasVertexArrayObject = Has("GL_OES_vertex_array_object");
    caps.hasNVNonLinearDepth = Has("GL_NV_depth_nonlinear");
    caps.hasAlphaTestQCOM = Has("GL_QCOM_alpha_test") && ext.alphaFuncQCOM;
    caps.hasMapBuffer = Has("GL_OES_mapbuffer") && ext.mapBuffer && ext.unmapBuffer;
    // The draw-buffer limit is queried only when all of this holds, because its enum belongs to
    // the extension. The result is held within 1 to 4, so a reported 8 is stored as 4.
    caps.hasNVMRT = Has("GL_NV_draw_buffers") && Has("GL_NV_fbo_color_attachments") && ext.drawBuffersNV;
    if (caps.hasNVMRT)
        caps.maxMRTs = std::clamp<GLint>(GetGLInteger(GL_MAX_DRAW_BUFFERS_NV, 1), 1, 4);

    const GfxDeviceShellServices& shell = GetGfxDeviceShellServices();
    // The shell callbacks are optional. A null one turns the workaround off without being called,
    // and the version is compared only for the matching generation.
    const bool iPad2Generation = shell.getDeviceGeneration && shell.getDeviceGeneration() == 10;
    caps.colorMaskWorkaround = iPad2Generation && shell.compareSystemVersion && shell.compareSystemVersion("4.3", "5.0");

    // The render-surface code reads this flag too: without it, surfaces marked for discard are not
    // given a pending clear.
    caps.needsDefaultTargetAtFrameStart = isPowerVR || caps.isAdreno || caps.isMali;
    caps.skipLowAlphaTest = isPowerVR || caps.isAdreno;
    caps.useStreamingVertexBuffers = isPowerVR || caps.isAdreno || caps.isMali;
    caps.hasDebugMarker = Has("GL_EXT_debug_marker") && ext.pushGroupMarker && ext.popGroupMarker;
    caps.hasDiscardFramebuffer = Has("GL_EXT_discard_framebuffer") && ext.discardFramebuffer;
    caps.hasHalfFloatLinearFilter = Has("GL_OES_texture_half_float_linear");

    // 11. Integer limits.
    caps.maxVertexAttribs = GetGLInteger(GL_MAX_VERTEX_ATTRIBS, 16);
    caps.maxVaryingVectors = GetGLInteger(GL_MAX_VARYING_VECTORS, caps.maxVaryingVectors);
    // Each sample limit is queried only with its own extension, since the enum is invalid
    // otherwise. When both are present, the IMG value is read last and is the one kept.
    if (caps.hasAppleMSAA)
        caps.maxSamples = GetGLInteger(GL_MAX_SAMPLES_APPLE, caps.maxSamples);
    if (caps.hasImgMSAA)
        caps.maxSamples = GetGLInteger(GL_MAX_SAMPLES_IMG, caps.maxSamples);
}
