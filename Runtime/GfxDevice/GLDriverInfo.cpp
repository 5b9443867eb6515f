#include "Runtime/GfxDevice/GLDriverInfo.h"

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace
{
const GLCapsProbeOverrides* gOverrides = nullptr;

std::string GLString(GLenum name, const char* override)
{
    if (override)
        return override;
    const GLubyte* value = GLES_CALL(glGetString, name);
    return value ? reinterpret_cast<const char*>(value) : "<unknown>";
}
} // namespace

GLint GetGLInteger(GLenum name, GLint preset)
{
    GLint value = preset;
    GLES_CALL(glGetIntegerv, name, &value);
    return value;
}

void SetGLCapsProbeOverrides(const GLCapsProbeOverrides* overrides)
{
    gOverrides = overrides;
}

const GLCapsProbeOverrides* GetGLCapsProbeOverrides()
{
    return gOverrides;
}

void LogGLDriverInfo(GraphicsCaps& caps)
{
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.rendererString = GLString(GL_RENDERER, gOverrides ? gOverrides->renderer : nullptr);
    caps.vendorString = GLString(GL_VENDOR, gOverrides ? gOverrides->vendor : nullptr);
    caps.versionString = GLString(GL_VERSION, gOverrides ? gOverrides->version : nullptr);
    caps.driverVersionString = ExtractDriverVersion(caps.versionString.c_str());
    caps.fixedVersionString = caps.versionString;

    PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsole("Version:  %s\n", caps.versionString.c_str());

    // A new context (or the same one after a loss): its extension string is asked for afresh
    // (or taken from the overrides).
    SetGLExtensionStringOverride(gOverrides ? gOverrides->extensions : nullptr);
    const char* extensions = GetGLExtensionString();
    if (extensions)
        PrintConsoleLongText(extensions);
    else
        PrintConsole("glGetString(GL_EXTENSIONS) - failure\n");

    const GfxDeviceShellServices& shell = GetGfxDeviceShellServices();
    if (shell.getPhysicalMemoryMB)
        caps.videoMemoryMB = EstimateVideoMemoryMB(shell.getPhysicalMemoryMB());
}
