#pragma once
// Extension entry points and extension-string queries shared by both GL devices.

#include "Runtime/GfxDevice/GLDispatch.h"

// Entry points the core headers do not type for us.
typedef void(GL_APIENTRYP GLQueryCounterNVProc)(GLuint id, GLenum target);
typedef void(GL_APIENTRYP GLGetQueryObjectui64vNVProc)(GLuint id, GLenum pname, std::uint64_t* params);
// OpenGL ES 1.1 framebuffer-object and mipmap entry points (GL_OES_framebuffer_object).
typedef void(GL_APIENTRYP GLGenFramebuffersOESProc)(GLsizei n, GLuint* framebuffers);
typedef void(GL_APIENTRYP GLBindFramebufferOESProc)(GLenum target, GLuint framebuffer);
typedef void(GL_APIENTRYP GLDeleteFramebuffersOESProc)(GLsizei n, const GLuint* framebuffers);
typedef GLenum(GL_APIENTRYP GLCheckFramebufferStatusOESProc)(GLenum target);
typedef void(GL_APIENTRYP GLFramebufferRenderbufferOESProc)(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer);
typedef void(GL_APIENTRYP GLFramebufferTexture2DOESProc)(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level);
typedef void(GL_APIENTRYP GLGetFramebufferAttachmentParameterivOESProc)(GLenum target, GLenum attachment, GLenum pname, GLint* params);
typedef void(GL_APIENTRYP GLGenRenderbuffersOESProc)(GLsizei n, GLuint* renderbuffers);
typedef void(GL_APIENTRYP GLBindRenderbufferOESProc)(GLenum target, GLuint renderbuffer);
typedef void(GL_APIENTRYP GLDeleteRenderbuffersOESProc)(GLsizei n, const GLuint* renderbuffers);
typedef void(GL_APIENTRYP GLRenderbufferStorageOESProc)(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height);
typedef void(GL_APIENTRYP GLGetRenderbufferParameterivOESProc)(GLenum target, GLenum pname, GLint* params);
typedef void(GL_APIENTRYP GLGenerateMipmapOESProc)(GLenum target);

// One process-wide record of extension entry points; a field is null when the lookup found nothing.
struct GLExtensionEntryPoints
{
    PFNGLPUSHGROUPMARKEREXTPROC pushGroupMarker;
    PFNGLPOPGROUPMARKEREXTPROC popGroupMarker;
    PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebuffer;
    PFNGLGENQUERIESEXTPROC genQueries;
    PFNGLDELETEQUERIESEXTPROC deleteQueries;
    PFNGLGETQUERYOBJECTUIVEXTPROC getQueryObjectuiv;
    PFNGLGETPROGRAMBINARYOESPROC getProgramBinary;
    PFNGLPROGRAMBINARYOESPROC programBinary;
    PFNGLMAPBUFFEROESPROC mapBuffer;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC renderbufferStorageMultisampleAPPLE;
    PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC resolveMultisampleFramebufferAPPLE;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEIMGPROC renderbufferStorageMultisampleIMG;
    PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEIMGPROC framebufferTexture2DMultisampleIMG;
    PFNGLDRAWBUFFERSNVPROC drawBuffersNV;
    GLQueryCounterNVProc queryCounterNV;
    GLGetQueryObjectui64vNVProc getQueryObjectui64vNV;
    PFNGLALPHAFUNCQCOMPROC alphaFuncQCOM;

    // Vertex-array objects (GL_OES_vertex_array_object).
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArray;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays;
    PFNGLISVERTEXARRAYOESPROC isVertexArray;

    // OpenGL ES 1.1 framebuffer objects and mipmap generation.
    GLGenFramebuffersOESProc genFramebuffersOES;
    GLBindFramebufferOESProc bindFramebufferOES;
    GLDeleteFramebuffersOESProc deleteFramebuffersOES;
    GLCheckFramebufferStatusOESProc checkFramebufferStatusOES;
    GLFramebufferRenderbufferOESProc framebufferRenderbufferOES;
    GLFramebufferTexture2DOESProc framebufferTexture2DOES;
    GLGetFramebufferAttachmentParameterivOESProc getFramebufferAttachmentParameterivOES;
    GLGenRenderbuffersOESProc genRenderbuffersOES;
    GLBindRenderbufferOESProc bindRenderbufferOES;
    GLDeleteRenderbuffersOESProc deleteRenderbuffersOES;
    GLRenderbufferStorageOESProc renderbufferStorageOES;
    GLGetRenderbufferParameterivOESProc getRenderbufferParameterivOES;
    GLGenerateMipmapOESProc generateMipmapOES;
};

extern GLExtensionEntryPoints gGLExtensions;

// Fills every field of the record by name. Run by the capability probes before any extension test.
void LoadGLExtensionEntryPoints(GLExtensionEntryPoints& entryPoints);

// Address of a GL entry point by name, or null. The driver's lookup (eglGetProcAddress) is the
// default; tests may install their own.
void* GetGLProcAddress(const char* name);
using GLProcAddressLookup = void* (*)(const char* name);
// Installs a lookup (null restores the driver's); returns the previous one.
GLProcAddressLookup SetGLProcAddressLookup(GLProcAddressLookup lookup);

// True when the context's extension string names the extension as a whole word. The string is
// queried once and kept; a null answer is asked again next time.
bool IsGLExtensionSupported(const char* name);
// Replaces the kept extension string (null: query GL again on next use). The capability probes
// call it with null before probing a new context; tests use it to describe other drivers.
void SetGLExtensionStringOverride(const char* extensions);
// The kept extension string, querying GL when there is none yet (null when GL has none).
const char* GetGLExtensionString();

bool FindExtensionInString(const char* extensionString, const char* name);
