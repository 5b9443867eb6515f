#include "Runtime/GfxDevice/GLExtensions.h"

#include <EGL/egl.h>
#include <cstring>
#include <string>

GLExtensionEntryPoints gGLExtensions = {};

namespace
{
void* DriverProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

GLProcAddressLookup gProcLookup = &DriverProcAddress;

// The kept extension string: an override from the probe or a test, else GL's own answer.
std::string gExtensionString;
bool gHaveExtensionString = false;

template <typename T>
void Load(T& field, const char* name)
{
    field = reinterpret_cast<T>(GetGLProcAddress(name));
}
} // namespace

void* GetGLProcAddress(const char* name)
{
    if (name == nullptr || gProcLookup == nullptr)
        return nullptr;
    return gProcLookup(name);
}

GLProcAddressLookup SetGLProcAddressLookup(GLProcAddressLookup lookup)
{
    GLProcAddressLookup previous = gProcLookup;
    gProcLookup = lookup ? lookup : &DriverProcAddress;
    return previous;
}

void LoadGLExtensionEntryPoints(GLExtensionEntryPoints& e)
{
    Load(e.pushGroupMarker, "glPushGroupMarkerEXT");
    Load(e.popGroupMarker, "glPopGroupMarkerEXT");
    Load(e.discardFramebuffer, "glDiscardFramebufferEXT");
    Load(e.genQueries, "glGenQueriesEXT");
    Load(e.deleteQueries, "glDeleteQueriesEXT");
    Load(e.getQueryObjectuiv, "glGetQueryObjectuivEXT");
    Load(e.getProgramBinary, "glGetProgramBinaryOES");
    Load(e.programBinary, "glProgramBinaryOES");
    Load(e.mapBuffer, "glMapBufferOES");
    Load(e.unmapBuffer, "glUnmapBufferOES");
    Load(e.renderbufferStorageMultisampleAPPLE, "glRenderbufferStorageMultisampleAPPLE");
    Load(e.resolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    Load(e.renderbufferStorageMultisampleIMG, "glRenderbufferStorageMultisampleIMG");
    Load(e.framebufferTexture2DMultisampleIMG, "glFramebufferTexture2DMultisampleIMG");
    Load(e.drawBuffersNV, "glDrawBuffersNV");
    Load(e.queryCounterNV, "glQueryCounterNV");
    Load(e.getQueryObjectui64vNV, "glGetQueryObjectui64vNV");
    Load(e.alphaFuncQCOM, "glAlphaFuncQCOM");

    Load(e.genVertexArrays, "glGenVertexArraysOES");
    Load(e.bindVertexArray, "glBindVertexArrayOES");
    Load(e.deleteVertexArrays, "glDeleteVertexArraysOES");
    Load(e.isVertexArray, "glIsVertexArrayOES");

    Load(e.genFramebuffersOES, "glGenFramebuffersOES");
    Load(e.bindFramebufferOES, "glBindFramebufferOES");
    Load(e.deleteFramebuffersOES, "glDeleteFramebuffersOES");
    Load(e.checkFramebufferStatusOES, "glCheckFramebufferStatusOES");
    Load(e.framebufferRenderbufferOES, "glFramebufferRenderbufferOES");
    Load(e.framebufferTexture2DOES, "glFramebufferTexture2DOES");
    Load(e.getFramebufferAttachmentParameterivOES, "glGetFramebufferAttachmentParameterivOES");
    Load(e.genRenderbuffersOES, "glGenRenderbuffersOES");
    Load(e.bindRenderbufferOES, "glBindRenderbufferOES");
    Load(e.deleteRenderbuffersOES, "glDeleteRenderbuffersOES");
    Load(e.renderbufferStorageOES, "glRenderbufferStorageOES");
    Load(e.getRenderbufferParameterivOES, "glGetRenderbufferParameterivOES");
    Load(e.generateMipmapOES, "glGenerateMipmapOES");
}

void SetGLExtensionStringOverride(const char* extensions)
{
    if (extensions)
    {
        gExtensionString = extensions;
        gHaveExtensionString = true;
    }
    else
    {
        gExtensionString.clear();
        gHaveExtensionString = false;
    }
}

const char* GetGLExtensionString()
{
    if (!gHaveExtensionString)
    {
        const GLubyte* answer = GLES_CALL(glGetString, GL_EXTENSIONS);
        if (answer == nullptr)
            return nullptr;
        gExtensionString = reinterpret_cast<const char*>(answer);
        gHaveExtensionString = true;
    }
    return gExtensionString.c_str();
}

bool IsGLExtensionSupported(const char* name)
{
    const char* extensions = GetGLExtensionString();
    if (extensions == nullptr)
        return false;
    return FindExtensionInString(extensions, name);
}

bool FindExtensionInString(const char* extensionString, const char* name)
{
    if (extensionString == nullptr || name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    const char* start = extensionString;
    for (;;)
    {
        const char* found = std::strstr(start, name);
        if (found == nullptr)
            return false;
        const char* end = found + length;
        const bool startsWord = found == extensionString || found[-1] == ' ';
        const bool endsWord = *end == ' ' || *end == '\0';
        if (startsWord && endsWord)
            return true;
        start = end;
    }
}
