#pragma once
// The driver's fences (EGL_KHR_fence_sync), for the GL layers and the window's presenting thread.

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

struct EGLFenceCalls
{
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;

    explicit operator bool() const { return create && wait && destroy; }
};

// The display's fence calls; all null where the display has none.
inline EGLFenceCalls LookUpEGLFences(EGLDisplay display)
{
    EGLFenceCalls calls;
    const char* extensions = display == EGL_NO_DISPLAY ? nullptr : eglQueryString(display, EGL_EXTENSIONS);
    if (extensions == nullptr || std::strstr(extensions, "EGL_KHR_fence_sync") == nullptr)
        return calls;
    calls.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    calls.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    calls.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    return calls ? calls : EGLFenceCalls();
}
