#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include "Runtime/GfxDevice/GLCapsProbe.h"
#include "Runtime/GfxDevice/GLDriverInfo.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GLRenderSurface.h"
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
} // namespace

void InitGLESCaps(GraphicsCaps& caps)
{
    StartCapsProbeGL(caps);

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
        ProbeSixteenBitRenderTextureFormatsGL(caps, FramebufferCallsOES());
    }

    for (bool& supported : caps.supportsTextureFormat)
        supported = true;
    ProbeCompressedTextureFormatsGL(caps, false);
    caps.supportsTextureFormat[kTexFormatBGRA32] = true;

    caps.hasVertexArrayObject = Has("GL_OES_vertex_array_object") && VertexArrayObjectsWork();
    caps.hasDepth24 = Has("GL_OES_depth24");

    // The ES 1.1 alpha test reads this (PowerVR treats a test at a tiny reference as off).
    caps.skipLowAlphaTest = RendererStringHasGL(caps, "PowerVR");
}
