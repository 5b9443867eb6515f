#include "Runtime/GfxDevice/GLCapsProbe.h"

#include "Runtime/GfxDevice/GLDriverInfo.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Image/TextureFormat.h"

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
