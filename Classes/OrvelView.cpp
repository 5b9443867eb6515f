/*
 * Keeps the main GL surface in step with the view's size and the player's display settings, and
 * works out the rendering size at start-up. Layout only raises m_RecreateView; didRotate and
 * recreateGLESSurfaceIfNeeded act on it, and both go through recreateGLESSurface, which lowers it
 * again. The surface itself belongs to the main DisplayConnection, so the view asks for a rebuild
 * there and holds no GL objects.
 */
#include "Classes/OrvelView.h"

#include "Classes/EngineInterface.h"
#include "Classes/Orvel/DisplayManager.h"
#include "Classes/Orvel/GlesHelper.h"
#include "Classes/OrvelAppController/Orientation.h"
#include "Classes/ShellFlags.h"

#include <cmath>

OrvelView::OrvelView(const CGRect& frame) : GLView(frame)
{
    setMultipleTouchEnabled(true);
    setExclusiveTouch(true);
    // Starting from the frame's size keeps a first layout with unchanged bounds from asking for a
    // rebuild.
    m_SurfaceSize = frame.size;
}

void OrvelView::layoutSubviews()
{
    const CGSize size = bounds().size;
    if (size.width != m_SurfaceSize.width || size.height != m_SurfaceSize.height)
    {
        m_SurfaceSize = size;
        m_RecreateView = true;
    }
}

void OrvelView::willRotateTo(int orientation)
{
    m_CurOrientation = orientation;
    SetScreenOrientation(orientation);
    SetContentOrientation(orientation);
}

void OrvelView::didRotate()
{
    if (!m_RecreateView)
        return;
    recreateGLESSurface();
    // The redraw inside the rebuild is not presented; this step runs after that suppression has
    // ended.
    PlayerLoopStep();
}

void OrvelView::recreateGLESSurfaceIfNeeded()
{
    int width = 0, height = 0;
    GetRenderingSurfaceSize(&width, &height);
    const int samples = GetRequestedMSAASamples(0);
    const bool color32 = GetUse32BitDisplayBuffer();
    const bool depth24 = GetUse24BitDepthBuffer();
    const OrvelRenderingSurface* surface = GetMainDisplaySurface();
    // Sample counts are compared only where multisampling is supported. Elsewhere a surface that
    // cannot take the requested count would never match and would be rebuilt at every check. A
    // missing surface also falls through to the rebuild.
    if (surface && !m_RecreateView && surface->use32bitColor == color32 && surface->use24bitDepth == depth24 &&
        surface->targetW == static_cast<std::uint32_t>(width) && surface->targetH == static_cast<std::uint32_t>(height) &&
        (!GetGLESSurfaceExtensions().multisample || surface->msaaSamples == samples))
        return;
    recreateGLESSurface();
}

void OrvelView::recreateGLESSurface()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    // Before GL is initialised, or without a main display, nothing is built or counted, yet the
    // request is still cleared below.
    if (IsGLESInitialized() && main)
    {
        int width = 0, height = 0;
        GetRenderingSurfaceSize(&width, &height);
        main->recreateSurface(GetUse32BitDisplayBuffer(), GetUse24BitDepthBuffer(), GetRequestedMSAASamples(0), width, height);
        ++m_RebuildCount;
        if (engineStarted)
        {
            // The redraw fills the new buffers; presenting is suppressed meanwhile.
            surfaceRecreationInProgress = true;
            BindDefaultFramebuffer(main->surface());
            PlayerLoopStep();
            // Rendering is finished while the flag is still set, so the whole redraw falls inside
            // the suppressed stretch.
            FinishGfxRendering();
            surfaceRecreationInProgress = false;
        }
    }
    m_RecreateView = false;
}

void OrvelView::touchesBegan(void* touches, void* event) { SendTouchesBegan(touches, event); }
void OrvelView::touchesEnded(void* touches, void* event) { SendTouchesEnded(touches, event); }
void OrvelView::touchesCancelled(void* touches, void* event) { SendTouchesCancelled(touches, event); }
void OrvelView::touchesMoved(void* touches, void* event) { SendTouchesMoved(touches, event); }

// Settings 5 to 7 ignore the screen, and unlisted ones keep its full size. Setting 3 on a
// generation other than 7 or 8 turns 1125 x 2436 into 843 x 1827, as 843.75 is cut, not rounded.
RenderingSize MainRenderingSize(int targetResolution, int deviceGeneration, float screenWidth, float screenHeight)
{
    // Scales by generation: 8 (first retina phones, "iPhone3,"), 7 (the first tablet), others.
    float scale = 1.0f;
    switch (targetResolution)
    {
        case 3: scale = deviceGeneration == 8 ? 0.6f : deviceGeneration == 7 ? 0.5f : 0.75f; break;
        case 4: scale = deviceGeneration == 8 ? 0.8f : deviceGeneration == 7 ? 0.75f : 1.0f; break;
        case 5: return { 320, 480 };
        case 6: return { 640, 960 };
        case 7: return { 768, 1024 };
        default: break;
    }
    return { static_cast<int>(screenWidth * scale), static_cast<int>(screenHeight * scale) };
}

// Each output pointer may be null and is then skipped. On false no output has been written,
// because both failure checks come before the first store.
bool PrepareMainGLESContext(UIWindow** window, int* width, int* height, int* api)
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (!main)
        return false;
    const CGSize screen = main->screenSize();
    const RenderingSize size = MainRenderingSize(GetTargetResolutionSetting(), GetDeviceGenerationForShell(), screen.width, screen.height);
    main->createContext(nullptr);
    EAGLContext* context = main->surface().context;
    if (!context)
        return false;
    if (window)
        *window = main->window();
    if (width)
        *width = size.width;
    if (height)
        *height = size.height;
    if (api)
        *api = context->API();
    // Made current last, so a caller that gets true can issue GL calls on this thread at once.
    EAGLContext::setCurrentContext(context);
    return true;
}
