/*
 * SharedDisplay starts one EGL display for the whole process, and each HeadlessGLContext creates
 * its context on it. The constructor does all the work in order: context, function pointers,
 * framebuffer. It reports failure only through IsValid, so callers check that before using
 * anything else. GLCallRecorder stands apart from the context: it listens to the dispatch layer,
 * so the calls the kit makes through its own pointers are not counted.
 */
#pragma once
// Test kit for code that needs a live GL context: a surfaceless EGL context of the API asked for,
// with a framebuffer of its own (RGBA8 colour and packed depth-stencil renderbuffers) bound as the
// shell binds the display's on the phone, and a counter of the GL calls the devices send.
// Header-only so the benchmarks can use it as well.

#include "Runtime/GfxDevice/GLDispatch.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>
#include <vector>

namespace gltest
{
// The static runs its initialiser once, and as the function is inline all files that include this
// header share the result. A failure is kept too: later calls get EGL_NO_DISPLAY without a second
// attempt. The display is not terminated here, because contexts made later still need it.
inline EGLDisplay SharedDisplay()
{
    static EGLDisplay display = [] {
        EGLDisplay d = EGL_NO_DISPLAY;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // The lookup may come back null, in which case the display stays EGL_NO_DISPLAY and the
        // check below catches it.
        if (getPlatformDisplay)
            d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
            return EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}

class HeadlessGLContext
{
public:
    // Each early return leaves m_Complete false, so IsValid covers every step that can fail.
    explicit HeadlessGLContext(int api = 2, int width = 64, int height = 48)
        : m_Api(api), m_Width(width), m_Height(height)
    {
        m_Display = SharedDisplay();
        if (m_Display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API))
            return;
        // The number is the lowest version wanted: a request for 2 may be answered with a
        // compatible OpenGL ES 3 context.
        const EGLint contextAttribs[] = { EGL_CONTEXT_CLIENT_VERSION, api, EGL_NONE };
        // With neither a config nor a surface there is no default framebuffer to draw into, which
        // is why the kit has to build one.
        m_Context = eglCreateContext(m_Display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
        if (m_Context == EGL_NO_CONTEXT || !eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context))
            return;
        // Has to come before CreateFramebuffer, which calls through the pointers filled in here.
        Resolve();
        CreateFramebuffer();
    }

    // Leaves no context current, even if another one was current before; a test holding two
    // contexts has to call MakeCurrent on the survivor.
    ~HeadlessGLContext()
    {
        if (m_Context == EGL_NO_CONTEXT)
            return;
        // GL deletes names in the current context, which may be a different one by now.
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context);
        // A non-zero name also means that Resolve has run, so the pointers used below have been
        // looked up.
        if (m_Framebuffer)
        {
            m_BindFramebuffer(GL_FRAMEBUFFER, 0);
            m_DeleteFramebuffers(1, &m_Framebuffer);
            GLuint renderbuffers[2] = { m_ColorRenderbuffer, m_DepthRenderbuffer };
            m_DeleteRenderbuffers(2, renderbuffers);
        }
        // EGL puts off destroying a context that is still current, so it is released first.
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
    }

    // A copy would delete the same GL objects and destroy the same context a second time.
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // A context exists, is current and its framebuffer is complete.
    bool IsValid() const { return m_Complete; }
    int Api() const { return m_Api; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    GLuint Framebuffer() const { return m_Framebuffer; }
    GLuint ColorRenderbuffer() const { return m_ColorRenderbuffer; }
    GLuint DepthRenderbuffer() const { return m_DepthRenderbuffer; }

    void MakeCurrent() const { eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context); }
    // Acts on whichever context is current, so call MakeCurrent first when several exist.
    void BindFramebuffer() const { m_BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer); }

private:
    // T is deduced from the member passed in, so the looked-up address is cast to exactly that
    // member's signature.
    template <typename T>
    static void Load(T& function, const char* name, const char* oesName, bool useOES)
    {
        function = reinterpret_cast<T>(eglGetProcAddress(useOES ? oesName : name));
    }

    void Resolve()
    {
        const bool oes = m_Api == 1; // OpenGL ES 1.1 reaches framebuffer objects through the extension
        Load(m_GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersOES", oes);
        Load(m_BindFramebuffer, "glBindFramebuffer", "glBindFramebufferOES", oes);
        Load(m_DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersOES", oes);
        Load(m_GenRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersOES", oes);
        Load(m_BindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferOES", oes);
        Load(m_DeleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersOES", oes);
        Load(m_RenderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageOES", oes);
        Load(m_FramebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferOES", oes);
        Load(m_CheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusOES", oes);
    }

    void CreateFramebuffer()
    {
        m_GenRenderbuffers(1, &m_ColorRenderbuffer);
        m_BindRenderbuffer(GL_RENDERBUFFER, m_ColorRenderbuffer);
        m_RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, m_Width, m_Height);
        m_GenRenderbuffers(1, &m_DepthRenderbuffer);
        m_BindRenderbuffer(GL_RENDERBUFFER, m_DepthRenderbuffer);
        // One renderbuffer holds both depth and stencil, and is attached at both points below.
        m_RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, m_Width, m_Height);
        m_BindRenderbuffer(GL_RENDERBUFFER, 0);
        m_GenFramebuffers(1, &m_Framebuffer);
        // Stays bound when the constructor returns; tests rely on finding it bound.
        m_BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        m_FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ColorRenderbuffer);
        m_FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthRenderbuffer);
        m_FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthRenderbuffer);
        m_Complete = m_CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    int m_Api;
    int m_Width;
    int m_Height;
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    GLuint m_Framebuffer = 0;
    GLuint m_ColorRenderbuffer = 0;
    GLuint m_DepthRenderbuffer = 0;
    bool m_Complete = false;

    void(GL_APIENTRYP m_GenFramebuffers)(GLsizei, GLuint*) = nullptr;
    void(GL_APIENTRYP m_BindFramebuffer)(GLenum, GLuint) = nullptr;
    void(GL_APIENTRYP m_DeleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void(GL_APIENTRYP m_GenRenderbuffers)(GLsizei, GLuint*) = nullptr;
    void(GL_APIENTRYP m_BindRenderbuffer)(GLenum, GLuint) = nullptr;
    void(GL_APIENTRYP m_DeleteRenderbuffers)(GLsizei, const GLuint*) = nullptr;
    void(GL_APIENTRYP m_RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei) = nullptr;
    void(GL_APIENTRYP m_FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint) = nullptr;
    GLenum(GL_APIENTRYP m_CheckFramebufferStatus)(GLenum) = nullptr;
};

// Counts the GL calls the devices send while it lives, and remembers their names.
class GLCallRecorder
{
public:
    // The observer is given the address of this object, which is why the class cannot be copied.
    // m_Start is read first, so Count begins at zero.
    GLCallRecorder() : m_Start(GetGLCallCount()) { m_Previous = SetGLCallObserver(&Observe, this); }
    ~GLCallRecorder() { SetGLCallObserver(m_Previous, nullptr); }
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    // Count comes from the dispatch layer's running total, while Names and CountOf come from what
    // the observer collected.
    std::uint64_t Count() const { return GetGLCallCount() - m_Start; }
    const std::vector<std::string>& Names() const { return m_Names; }
    std::size_t CountOf(const char* name) const
    {
        std::size_t n = 0;
        // The comparison is a bool and adds 1 for each match.
        for (const std::string& s : m_Names)
            n += s == name;
        return n;
    }
    // Both the start value and the names are reset, so that Count and Names go on describing the
    // same calls. The observer stays installed.
    void Reset()
    {
        m_Start = GetGLCallCount();
        m_Names.clear();
    }

private:
    // Static because the observer is a plain function pointer; the object comes back through the
    // second argument.
    static void Observe(const char* name, void* self) { static_cast<GLCallRecorder*>(self)->m_Names.push_back(name); }

    std::uint64_t m_Start;
    std::vector<std::string> m_Names;
    GLCallObserver m_Previous = nullptr;
};
} // namespace gltest
