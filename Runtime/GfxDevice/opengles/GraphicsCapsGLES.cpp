#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include "Runtime/GfxDevice/GLCapsProbe.h"
#include "Runtime/GfxDevice/GLDriverInfo.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GLTextureUpload.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <string>

namespace
{
bool Has(const char* extension)
{
    return IsGLExtensionSupported(extension);
}

// Some drivers list the vertex-array-object extension on ES 1.1 contexts but refuse every bind
// (GL_INVALID_OPERATION): the capability is only reported when binding a new object works.
bool VertexArrayObjectsWork()
{
    const GLExtensionEntryPoints& e = gGLExtensions;
    if (!e.genVertexArrays || !e.bindVertexArray || !e.deleteVertexArrays)
        return false;
    while (GLES_CALL(glGetError) != GL_NO_ERROR)
    {
    }
    GLuint name = 0;
    GLES_CALL(e.genVertexArrays, 1, &name);
    GLES_CALL(e.bindVertexArray, name);
    const bool works = name != 0 && GLES_CALL(glGetError) == GL_NO_ERROR;
    GLES_CALL(e.bindVertexArray, 0);
    GLES_CALL(e.deleteVertexArrays, 1, &name);
    while (GLES_CALL(glGetError) != GL_NO_ERROR)
    {
    }
    return works;
}

bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// Can a colour texture of this storage be rendered to through the framebuffer extension? Puts the
// previous bindings back and deletes what it made.
struct RenderTargetFormatTestGLES
{
    GLint previousFramebuffer = 0;
    GLint previousRenderbuffer = 0;
    GLuint framebuffer = 0;
    GLuint depth = 0;
    GLuint texture = 0;

    RenderTargetFormatTestGLES()
    {
        GLES_CALL(glGetIntegerv, GL_FRAMEBUFFER_BINDING_OES, &previousFramebuffer);
        GLES_CALL(glGetIntegerv, GL_RENDERBUFFER_BINDING_OES, &previousRenderbuffer);
        GLES_CALL(gGLExtensions.genFramebuffersOES, 1, &framebuffer);
        GLES_CALL(gGLExtensions.genRenderbuffersOES, 1, &depth);
        GLES_CALL(glGenTextures, 1, &texture);
        GLES_CALL(gGLExtensions.bindFramebufferOES, GL_FRAMEBUFFER_OES, framebuffer);
        GLES_CALL(gGLExtensions.bindRenderbufferOES, GL_RENDERBUFFER_OES, depth);
        GLES_CALL(gGLExtensions.renderbufferStorageOES, GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
    }

    bool IsRenderable(GLenum format, GLenum type)
    {
        GLES_CALL(glBindTexture, GL_TEXTURE_2D, texture);
        SetNearestClampParamsGL();
        GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GLint(format), 8, 8, 0, format, type, nullptr);
        GLES_CALL(gGLExtensions.framebufferTexture2DOES, GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
        GLES_CALL(gGLExtensions.framebufferRenderbufferOES, GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depth);
        return GLES_CALL(gGLExtensions.checkFramebufferStatusOES, GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    }

    ~RenderTargetFormatTestGLES()
    {
        GLES_CALL(gGLExtensions.framebufferTexture2DOES, GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
        GLES_CALL(gGLExtensions.framebufferRenderbufferOES, GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        GLES_CALL(gGLExtensions.bindFramebufferOES, GL_FRAMEBUFFER_OES, GLuint(previousFramebuffer));
        GLES_CALL(gGLExtensions.bindRenderbufferOES, GL_RENDERBUFFER_OES, GLuint(previousRenderbuffer));
        GLES_CALL(glDeleteTextures, 1, &texture);
        GLES_CALL(gGLExtensions.deleteRenderbuffersOES, 1, &depth);
        GLES_CALL(gGLExtensions.deleteFramebuffersOES, 1, &framebuffer);
    }
};
} // namespace

void InitGLESCaps(GraphicsCaps& caps)
{
    LogGLDriverInfo(caps);
    LoadGLExtensionEntryPoints(gGLExtensions);

    caps.shaderLevel = 6;
    caps.maxLights = kMaxLightsGLES;
    ProbeTextureFilteringCapsGL(caps);
    caps.maxTexImageUnits = 0;
    caps.maxTexCoords = 2;
    caps.maxTexUnits = std::clamp<GLint>(GetGLInteger(GL_MAX_TEXTURE_UNITS, 2), 1, kMaxTextureUnitsGLES);
    caps.maxTextureSize = GetGLInteger(GL_MAX_TEXTURE_SIZE, 1024);
    caps.maxCubeMapSize = 0;
    caps.maxRenderTextureSize = GetGLInteger(GL_MAX_RENDERBUFFER_SIZE_OES, 1024);
    caps.supportsForwardPath = false;
    caps.hasMultiSample = false;
    caps.hasMultiSampleAutoResolve = false;
    caps.hasBlendSquare = true;
    caps.hasSeparateAlphaBlend = false;
    caps.hasRenderToCubemap = false;
    caps.has3DTexture = false;

    // The engine flags other subsystems read, as the ES 2.0 probe sets them, except the rendering
    // flag that says the forward shader path is available.
    SetEngineFlagsGL(caps, false);

    if (Has("GL_OES_texture_npot") || Has("GL_ARB_texture_non_power_of_two"))
        caps.npot = caps.npotRT = 2;
    else if (Has("GL_APPLE_texture_2D_limited_npot") || Has("GL_IMG_texture_npot"))
        caps.npot = caps.npotRT = 1;
    else
        caps.npot = caps.npotRT = 0;

    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = false;
    caps.hasRenderToTexture = Has("GL_OES_framebuffer_object") && gGLExtensions.genFramebuffersOES && gGLExtensions.bindFramebufferOES &&
        gGLExtensions.framebufferTexture2DOES && gGLExtensions.checkFramebufferStatusOES && gGLExtensions.genRenderbuffersOES;
    if (caps.hasRenderToTexture)
    {
        caps.supportsRenderTextureFormat[0] = true;
        RenderTargetFormatTestGLES test;
        caps.supportsRenderTextureFormat[4] = test.IsRenderable(GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        caps.supportsRenderTextureFormat[5] = test.IsRenderable(GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        caps.supportsRenderTextureFormat[6] = test.IsRenderable(GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    }

    for (bool& supported : caps.supportsTextureFormat)
        supported = true;
    ProbeCompressedTextureFormatsGL(caps, false);
    caps.supportsTextureFormat[kTexFormatBGRA32] = true;

    caps.hasVertexArrayObject = Has("GL_OES_vertex_array_object") && VertexArrayObjectsWork();
    caps.hasDepth24 = Has("GL_OES_depth24");

    caps.isMali = Contains(caps.rendererString, "Mali");
    caps.isAdreno = Contains(caps.rendererString, "Adreno");
    // The ES 1.1 alpha test reads this (PowerVR treats a test at a tiny reference as off).
    caps.skipLowAlphaTest = Contains(caps.rendererString, "PowerVR");
}
