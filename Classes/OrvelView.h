#pragma once
// The engine's view on the main screen. OrvelView passes touches to the engine's touch table,
// follows rotations of the content, notices when its size or the player's display settings no
// longer match the main GL surface and rebuilds the surface, and then redraws one frame into the
// new buffers without presenting it (a half-made frame never reaches the screen).
//
// The surface is rebuilt at most once per frame by the frame driver (recreateGLESSurfaceIfNeeded),
// and also when the application returns to the foreground, after a rotation that changed the
// bounds, and during engine start. A rotation that keeps the bounds' size (portrait to upside down)
// rebuilds nothing. Main thread only.

#include "External/iOS/UIView.h"

class GLView : public UIView
{
public:
    explicit GLView(const CGRect& frame) : UIView(frame, true) {}
};

class OrvelView : public GLView
{
public:
    // initWithFrame: multiple and exclusive touch on; the surface size is the frame's.
    explicit OrvelView(const CGRect& frame);

    // A bounds size other than the one the surface was built for asks for a rebuild.
    void layoutSubviews() override;
    void willRotateTo(int orientation);
    // Rebuilds (and redraws) when the rotation changed the size.
    void didRotate();
    int contentOrientation() const { return m_CurOrientation; }

    // Rebuilds unless the main surface already has the wanted size, formats and samples.
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();

    void touchesBegan(void* touches, void* event) override;
    void touchesEnded(void* touches, void* event) override;
    void touchesCancelled(void* touches, void* event) override;
    void touchesMoved(void* touches, void* event) override;

    bool needsSurfaceRebuild() const { return m_RecreateView; }
    // How many times the surface was rebuilt through this view.
    int surfaceRebuildCount() const { return m_RebuildCount; }

private:
    CGSize m_SurfaceSize;
    int m_CurOrientation = 1;
    bool m_RecreateView = false;
    int m_RebuildCount = 0;
};

// The main rendering size at start-up for the player setting "targetResolution", the device
// generation and the main screen's pixel size: a scale of the screen (truncated per component) or
// a fixed portrait size.
struct RenderingSize
{
    int width;
    int height;
};
RenderingSize MainRenderingSize(int targetResolution, int deviceGeneration, float screenWidth, float screenHeight);

// For CreateGfxDeviceForShell: the main connection's context (no share context) made current, the
// main window, the rendering size and the context's API. False when no context can be made.
bool PrepareMainGLESContext(class UIWindow** window, int* width, int* height, int* api);
