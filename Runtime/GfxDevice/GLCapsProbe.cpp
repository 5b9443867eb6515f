#include "Runtime/GfxDevice/GLCapsProbe.h"

#include "Runtime/GfxDevice/GLDriverInfo.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GLRenderSurface.h"
#include "Runtime/GfxDevice/GLTextureUpload.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Image/TextureFormat.h"

void StartCapsProbeGL(GraphicsCaps& caps)
{
    LogGLDriverInfo(caps);
    LoadGLExtensionEntryPoints(gGLExtensions);
    caps.isMali = RendererStringHasGL(caps, "Mali");
    caps.isAdreno = RendererStringHasGL(caps, "Adreno");
}

bool RendererStringHasGL(const GraphicsCaps& caps, const char* word)
{
    return caps.rendererString.find(word) != std::string::npos;
}

void ProbeTextureFilteringCapsGL(GraphicsCaps& caps)
{
    caps.hasAnisoFilter = IsGLExtensionSupported("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetGLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    caps.hasMipLevelBias = IsGLExtensionSupported("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = IsGLExtensionSupported("GL_APPLE_texture_max_level");
}

void ProbeCompressedTextureFormatsGL(GraphicsCaps& caps, bool browserDxt)
{
    const bool s3tc = IsGLExtensionSupported("GL_EXT_texture_compression_s3tc");
    caps.supportsTextureFormat[kTexFormatDXT1] = s3tc || IsGLExtensionSupported("GL_EXT_texture_compression_dxt1");
    caps.supportsTextureFormat[kTexFormatDXT3] = s3tc || (browserDxt && IsGLExtensionSupported("GL_CHROMIUM_texture_compression_dxt3"));
    caps.supportsTextureFormat[kTexFormatDXT5] = s3tc || (browserDxt && IsGLExtensionSupported("GL_CHROMIUM_texture_compression_dxt5"));
    const bool pvrtc = IsGLExtensionSupported("GL_IMG_texture_compression_pvrtc");
    for (int format = kTexFormatPVRTC_RGB2; format <= kTexFormatPVRTC_RGBA4; ++format)
        caps.supportsTextureFormat[format] = pvrtc;
    caps.supportsTextureFormat[kTexFormatETC_RGB4] = IsGLExtensionSupported("GL_OES_compressed_ETC1_RGB8_texture");
    const bool atc = IsGLExtensionSupported("GL_AMD_compressed_ATC_texture") || IsGLExtensionSupported("GL_ATI_texture_compression_atitc");
    caps.supportsTextureFormat[kTexFormatATC_RGB4] = atc;
    caps.supportsTextureFormat[kTexFormatATC_RGBA8] = atc;
    caps.supportsTextureFormat[kTexFormatARGB32] = false;
    caps.supportsTextureFormat[kTexFormatBGR24] = false;
    caps.supportsTextureFormat[kTexFormatAlphaLum16] = false;
}

void SetEngineFlagsGL(GraphicsCaps& caps, bool shaderPath)
{
    caps.hasGLSL = shaderPath;
    caps.hasProgramBinaryCache = false;
    caps.hasClientMemoryIndices = true;
    caps.useSingleMappedStream = false;
    caps.hasRuntimeTextureCompression = false;
    caps.filtersDepthAndFloatTargets = false;
    caps.fullScreenUnavailable = false;
    caps.renderingFlag0 = false;
    caps.renderingFlag1 = false;
    caps.renderingFlag2 = shaderPath;
    caps.meshesFlag = false;
}

namespace
{
struct RenderTargetFormatTest
{
    const GLFramebufferCalls& calls;
    GLint previousFramebuffer = 0;
    GLint previousRenderbuffer = 0;
    GLuint framebuffer = 0;
    GLuint depth = 0;
    GLuint texture = 0;

    explicit RenderTargetFormatTest(const GLFramebufferCalls& framebufferCalls)
        : calls(framebufferCalls)
    {
        GLES_CALL(glGetIntegerv, GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
        GLES_CALL(glGetIntegerv, GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
        GLES_CALL(calls.genFramebuffers, 1, &framebuffer);
        GLES_CALL(calls.genRenderbuffers, 1, &depth);
        GLES_CALL(glGenTextures, 1, &texture);
        GLES_CALL(calls.bindFramebuffer, GL_FRAMEBUFFER, framebuffer);
        GLES_CALL(calls.bindRenderbuffer, GL_RENDERBUFFER, depth);
        GLES_CALL(calls.renderbufferStorage, GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    }

    bool IsRenderable(GLenum format, GLenum type)
    {
        GLES_CALL(glBindTexture, GL_TEXTURE_2D, texture);
        SetNearestClampParamsGL();
        GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GLint(format), 8, 8, 0, format, type, nullptr);
        GLES_CALL(calls.framebufferTexture2D, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        GLES_CALL(calls.framebufferRenderbuffer, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        return GLES_CALL(calls.checkFramebufferStatus, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    ~RenderTargetFormatTest()
    {
        GLES_CALL(calls.framebufferTexture2D, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        GLES_CALL(calls.framebufferRenderbuffer, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        GLES_CALL(calls.bindFramebuffer, GL_FRAMEBUFFER, GLuint(previousFramebuffer));
        GLES_CALL(calls.bindRenderbuffer, GL_RENDERBUFFER, GLuint(previousRenderbuffer));
        GLES_CALL(glDeleteTextures, 1, &texture);
        GLES_CALL(calls.deleteRenderbuffers, 1, &depth);
        GLES_CALL(calls.deleteFramebuffers, 1, &framebuffer);
    }
};
} // namespace

void ProbeSixteenBitRenderTextureFormatsGL(GraphicsCaps& caps, const GLFramebufferCalls& calls)
{
    RenderTargetFormatTest test(calls);
    caps.supportsRenderTextureFormat[kRTFormatRGB565] = test.IsRenderable(GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    caps.supportsRenderTextureFormat[kRTFormatARGB4444] = test.IsRenderable(GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    caps.supportsRenderTextureFormat[kRTFormatARGB1555] = test.IsRenderable(GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
}
