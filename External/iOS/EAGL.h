#pragma once
// GL contexts and the GL layer, over EGL.
//
// An EAGLContext is a surfaceless EGL context of OpenGL ES 2 or 1 on the machine's driver; contexts
// made with the same share group share their GL objects (EGL's share context). Contexts draw only
// into framebuffer objects: the layer's storage is a renderbuffer that renderbufferStorage gives
// the layer's size in pixels (bounds x contentsScale) and colour format. presentRenderbuffer counts
// the presents and hands the frame to the layer's display, when one is attached, in the
// renderbuffer itself: nothing is copied. The frame's pixels are read back into the layer's image
// only for a present that asked for it beforehand (requestImageOfNextPresent: a capture, a test);
// that image stays readable until the next present that reads one. Headless, the display is
// nothing and a present costs no more than a flush.
//
// The current context is per thread, as on the platform. GL calls made here are the layer's own,
// not the engine's, so they do not go through the engine's counted GL dispatch.
//
// A window back end may stand behind the layers (the desktop window, DesktopWindow.h): installed
// before the first context is made, it names the EGL display every context is made on, and shows
// its layer through the layer's display.

#include "External/iOS/CGGeometry.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum EAGLRenderingAPI
{
    kEAGLRenderingAPIOpenGLES1 = 1,
    kEAGLRenderingAPIOpenGLES2 = 2
};

extern const char* const kEAGLColorFormatRGBA8;  // "EAGLColorFormatRGBA8"
extern const char* const kEAGLColorFormatRGB565; // "EAGLColorFormatRGB565"

class CAEAGLLayer;
class EAGLContext;

// What a window back end gives the layers: `display` answers the EGL display for every context
// (called once, at the first context).
struct EAGLWindowBackEnd
{
    void* (*display)() = nullptr;
};
void EAGLInstallWindowBackEnd(const EAGLWindowBackEnd* backEnd);

// The contexts that share GL objects, and the layers whose storage lives in them.
class EAGLSharegroup
{
public:
    ~EAGLSharegroup();

private:
    friend class EAGLContext;
    friend class CAEAGLLayer;
    std::vector<EAGLContext*> m_Contexts;
    std::map<GLuint, CAEAGLLayer*> m_LayerStorage; // renderbuffer name -> layer
};

class EAGLContext
{
public:
    // Null when the driver gives no context of that API.
    static std::unique_ptr<EAGLContext> create(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup = nullptr);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI API() const { return m_API; }
    const std::shared_ptr<EAGLSharegroup>& sharegroup() const { return m_Sharegroup; }

    // Makes the context current on this thread (null: none). False when EGL refuses.
    static bool setCurrentContext(EAGLContext* context);
    static EAGLContext* currentContext();

    // Gives the renderbuffer bound to `target` the layer's storage (this context must be current);
    // a null layer takes the storage away from the layer holding it. False without a bound
    // renderbuffer or with a layer of no size.
    bool renderbufferStorage(GLenum target, CAEAGLLayer* layer);
    // Shows the bound renderbuffer on its layer's display; when the layer asked for the image of
    // this present, its pixels are read back into the layer's image. False when the bound
    // renderbuffer is no layer's storage.
    bool presentRenderbuffer(GLenum target);

    // How many presents of any context read their frame back, since the program started.
    static std::uint64_t readBackCount();

    // For a process that ends right after its contexts go: from now on a context that goes is
    // unbound and leaves the layers and its share group as always, but its driver context is left
    // to the process's end instead of being destroyed, which would only free the driver's memory
    // (its compiled shaders and command buffers above all) at some cost. Not undone.
    static void leaveDriverContextsToProcessEnd();
    // How many driver contexts were left so, since the program started.
    static std::uint64_t driverContextsLeftCount();

    // The most presented frames the driver may hold undrawn when nothing shows them.
    static constexpr std::size_t kFramesInFlight = 2;
    // Presented frames whose drawing the driver has not finished yet (at most kFramesInFlight).
    std::size_t framesInFlight() const { return m_FramesInFlight.size(); }
    // The seconds headless presents have waited for the driver to finish earlier frames, since
    // the program started (the driver's drawing time the main thread did not overlap).
    static double framePacingWaitSeconds();
    // For tests: told of each fence a headless present makes (`waited` false) and of each it then
    // waits for (`waited` true), in that order; null tells no one.
    using FenceObserver = void (*)(const void* fence, bool waited);
    static void setFenceObserverForTesting(FenceObserver observer);

private:
    EAGLContext() = default;
    void PaceHeadlessFrame();
    void ReleaseFrameFences();

    EAGLRenderingAPI m_API = kEAGLRenderingAPIOpenGLES2;
    std::shared_ptr<EAGLSharegroup> m_Sharegroup;
    void* m_EGLContext = nullptr;
    // One driver fence per presented frame still in flight, oldest first.
    std::deque<void*> m_FramesInFlight;
};

class CAEAGLLayer
{
public:
    CAEAGLLayer() = default;
    ~CAEAGLLayer();
    CAEAGLLayer(const CAEAGLLayer&) = delete;
    CAEAGLLayer& operator=(const CAEAGLLayer&) = delete;

    CGRect bounds() const { return m_Bounds; }
    void setBounds(const CGRect& bounds) { m_Bounds = bounds; }
    float contentsScale() const { return m_ContentsScale; }
    void setContentsScale(float scale) { m_ContentsScale = scale; }
    bool isOpaque() const { return m_Opaque; }
    void setOpaque(bool opaque) { m_Opaque = opaque; }
    // Drawable properties: retained backing and colour format (kEAGLColorFormat...).
    void setDrawableProperties(bool retainedBacking, const std::string& colorFormat);
    bool retainedBacking() const { return m_RetainedBacking; }
    const std::string& colorFormat() const { return m_ColorFormat; }

    // Storage: the renderbuffer holding the layer's pixels (0 none) and its size in pixels.
    GLuint storageRenderbuffer() const { return m_StorageRenderbuffer; }
    int storageWidth() const { return m_StorageWidth; }
    int storageHeight() const { return m_StorageHeight; }
    // A number of its own for each storage any layer is given (0 without storage): a display that
    // keeps something of the storage's knows by it that the storage is new.
    std::uint64_t storageSerial() const { return m_StorageSerial; }

    // Where presents are shown: called inside each present, after the read-back of an asked image,
    // with the presenting context current and the layer's storage renderbuffer bound; empty shows
    // nothing (headless).
    using Display = std::function<void(const CAEAGLLayer& layer)>;
    void setDisplay(Display display) { m_Display = std::move(display); }

    // How many presents so far.
    int presentCount() const { return m_PresentCount; }
    // The next present reads its frame back into the image (once; asking twice is asking once).
    void requestImageOfNextPresent() { m_ImageRequested = true; }
    bool imageRequested() const { return m_ImageRequested; }
    // What the last present that read its frame back showed: RGBA bytes, rows from the bottom;
    // empty before the first. imagePresent() is the present it came from (1 for the first).
    int imageWidth() const { return m_ImageWidth; }
    int imageHeight() const { return m_ImageHeight; }
    int imagePresent() const { return m_ImagePresent; }
    const std::vector<std::uint8_t>& image() const { return m_Image; }
    // RGBA of the pixel (x, y from the bottom left) of that image; zero outside.
    std::uint32_t pixel(int x, int y) const;

private:
    friend class EAGLContext;
    friend class EAGLSharegroup;
    void ReleaseStorage();
    // The storage is gone with its share group's last context (no GL call).
    void ForgetStorage();

    CGRect m_Bounds;
    float m_ContentsScale = 1;
    bool m_Opaque = false;
    bool m_RetainedBacking = false;
    std::string m_ColorFormat = kEAGLColorFormatRGBA8;

    std::shared_ptr<EAGLSharegroup> m_StorageGroup;
    GLuint m_StorageRenderbuffer = 0;
    std::uint64_t m_StorageSerial = 0;
    int m_StorageWidth = 0;
    int m_StorageHeight = 0;

    Display m_Display;
    int m_PresentCount = 0;
    bool m_ImageRequested = false;
    int m_ImagePresent = 0;
    int m_ImageWidth = 0;
    int m_ImageHeight = 0;
    std::vector<std::uint8_t> m_Image;
};
