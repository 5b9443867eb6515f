/*
 * Holds the process-wide screen record and defers mode changes: the request methods store values,
 * and Update, run as a player loop step, turns them into SetResolutionImmediate calls. That call
 * does nothing in the base class, so requests take effect only through a subclass that the
 * installed factory creates. The factory has to be installed before CreateScreenManager runs,
 * because an existing instance is kept. The initialisers at the end hook creation, destruction,
 * the frame update and the cursor handling into the player, and their callbacks tolerate a missing
 * instance.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Misc/PlayerSteps.h"

namespace
{
ScreenManager* gScreenManager = nullptr;
ScreenManagerFactory gFactory = nullptr;
ScreenManager::OrientationRefreshFunc gOrientationRefresh = nullptr;
} // namespace

// The size stays 0 x 0 until SetScreenSize records one or a subclass reports its own.
ScreenManager::ScreenManager()
    : m_RequestedWidth(-1)
    , m_RequestedHeight(-1)
    , m_RequestedFullscreen(-1)
    , m_RequestedRefreshRate(-1)
    , m_UnusedValue(0)
    , m_RequestedFullscreenFlag(false)
    , m_UnusedFlag(true)
    , m_Active(true)
    , m_CursorLocked(false)
    , m_FullScreen(false)
    , m_Width(0)
    , m_Height(0)
    , m_AllowedOrientations(0)
    , m_Orientation(1)
    , m_RequestedOrientation(0)
{
}

ScreenManager::~ScreenManager() {}

// The resolution goes first, so the full-screen step compares against the state that the new
// resolution left behind.
void ScreenManager::Update()
{
    // Either dimension being -1 counts as no request.
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullscreenFlag, m_RequestedRefreshRate);
        // Cleared whatever the call returned, so a refused change is not tried again next frame.
        m_RequestedWidth = -1;
        m_RequestedHeight = -1;
    }
    if (m_RequestedFullscreen != -1)
    {
        ApplyFullScreen(m_RequestedFullscreen != 0);
        m_RequestedFullscreen = -1;
    }
}

// Keeps the current size and passes 0 as the refresh rate. When the state already matches, no mode
// change is issued.
void ScreenManager::ApplyFullScreen(bool fullScreen)
{
    if (GetGraphicsCaps().fullScreenUnavailable)
        fullScreen = false;
    if (fullScreen != IsFullScreen())
        SetResolutionImmediate(GetWidth(), GetHeight(), fullScreen, 0);
}

bool ScreenManager::SetResolutionImmediate(std::int32_t, std::int32_t, bool, std::int32_t) { return false; }
std::vector<ScreenResolution> ScreenManager::GetResolutions() const { return {}; }
ScreenResolution ScreenManager::GetCurrentResolution() const { return { GetWidth(), GetHeight(), 0 }; }
bool ScreenManager::GetShowCursor() const { return true; }
void ScreenManager::SetShowCursor(bool) {}
bool ScreenManager::GetCursorInsideWindow() const { return false; }
void ScreenManager::SetCursorInsideWindow(bool) {}
bool ScreenManager::GetAllowCursorHide() const { return true; }
void ScreenManager::SetAllowCursorHide(std::int32_t) {}
std::int32_t ScreenManager::GetSleepTimeout() const { return -1; }
void ScreenManager::SetSleepTimeout(std::int32_t) {}
bool ScreenManager::GetMultiDisplayEnabled() const { return true; }
void ScreenManager::SetMultiDisplayEnabled(std::int32_t) {}
bool ScreenManager::GetLockCursor() const { return m_CursorLocked; }

// The lock is stored before the visibility is sent again, so an override of SetShowCursor that
// reads GetLockCursor sees the new value.
void ScreenManager::SetLockCursor(bool lock)
{
    m_CursorLocked = lock;
    SetShowCursor(GetShowCursor());
}

std::int32_t ScreenManager::GetWidth() const { return m_Width; }
std::int32_t ScreenManager::GetHeight() const { return m_Height; }
std::int32_t ScreenManager::GetRequestedWidth() const { return m_RequestedWidth; }
std::int32_t ScreenManager::GetRequestedHeight() const { return m_RequestedHeight; }
float ScreenManager::GetDPI() const { return 0.0f; }
bool ScreenManager::IsFullScreen() const { return m_FullScreen; }
std::int32_t ScreenManager::GetCurrentOrientation() const { return m_Orientation; }
void ScreenManager::SetCurrentOrientation(std::int32_t orientation) { m_Orientation = orientation; }

// Only records the size; it does not switch the display mode.
void ScreenManager::SetScreenSize(std::int32_t width, std::int32_t height)
{
    m_Width = width;
    m_Height = height;
}

// There is one slot, not a queue: asking for 1280 x 720 and then 1920 x 1080 before Update applies
// only the second.
void ScreenManager::RequestResolution(std::int32_t width, std::int32_t height, bool fullScreen, std::int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreenFlag = fullScreen;
    m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::RequestSetFullscreen(bool fullScreen)
{
    m_RequestedFullscreen = fullScreen ? 1 : 0;
}

// Becoming inactive also reports the cursor as outside; becoming active does not bring it back.
void ScreenManager::SetActiveFlag(bool active)
{
    m_Active = active;
    if (!active)
        SetCursorInsideWindow(false);
}

void ScreenManagerSetActiveFlag(ScreenManager& screen, bool active)
{
    screen.SetActiveFlag(active);
}

void ScreenManager::SetAllowedOrientation(std::int32_t orientationBit, bool allowed)
{
    // The callback runs before the mask changes, so it still sees the old bits. With mask 5,
    // disallowing 4 shows it 5 and then leaves 1.
    if (gOrientationRefresh)
        gOrientationRefresh();
    if (allowed)
        m_AllowedOrientations |= orientationBit;
    else
        m_AllowedOrientations &= ~orientationBit;
}

// Returns the callback it replaces so that a caller can put it back; null turns the refresh off.
ScreenManager::OrientationRefreshFunc ScreenManager::SetOrientationRefreshCallback(OrientationRefreshFunc callback)
{
    OrientationRefreshFunc previous = gOrientationRefresh;
    gOrientationRefresh = callback;
    return previous;
}

ScreenManagerFactory SetScreenManagerFactory(ScreenManagerFactory factory)
{
    ScreenManagerFactory previous = gFactory;
    gFactory = factory;
    return previous;
}

void CreateScreenManager()
{
    if (gScreenManager != nullptr)
        return;
    gScreenManager = gFactory ? gFactory() : ORVEL_NEW(ScreenManager, kMemRenderer)();
}

void DestroyScreenManager()
{
    ORVEL_DELETE(gScreenManager, kMemRenderer);
    // Cleared so that GetScreenManagerPtr reports no instance and a later CreateScreenManager can
    // make a new one.
    gScreenManager = nullptr;
}

// Valid only between creation and destruction; code that may run outside that span uses
// GetScreenManagerPtr and tests for null.
ScreenManager& GetScreenManager()
{
    return *gScreenManager;
}

ScreenManager& GetScreenManagerAlias()
{
    return *gScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return gScreenManager;
}

namespace
{
    // The frame tells the screen manager whether the cursor is on the screen, and applies its
    // pending resolution and cursor requests after the presentation.
    const PlayerLoopScreen kFrameScreen = {
        [](int& width, int& height) {
            ScreenManager* screen = GetScreenManagerPtr();
            // The outputs are left untouched here, so the caller must look at the result before
            // using them.
            if (screen == nullptr)
                return false;
            width = screen->GetWidth();
            height = screen->GetHeight();
            return true;
        },
        [](bool inside) {
            if (ScreenManager* screen = GetScreenManagerPtr())
                screen->SetCursorInsideWindow(inside);
        },
    };
    // Registration happens during static initialisation. The && chain stops at the first failure,
    // so the update step is registered only if the screen callbacks were accepted.
    const bool gPlayerLoopScreenRegistered = RegisterPlayerLoopScreen(&kFrameScreen) &&
        RegisterPlayerLoopStep(kPlayerLoopApplyScreenRequests, [] {
            if (ScreenManager* screen = GetScreenManagerPtr())
                screen->Update();
        });
}

namespace
{
    // The engine creates the screen manager at start-up and destroys it last in its clean-up; a
    // pause and a quit take the cursor off the screen and make it inactive.
    const bool gScreenManagerPlayerStepsRegistered =
        RegisterPlayerStep(kPlayerCreateScreenManager, &CreateScreenManager) &&
        RegisterPlayerStep(kPlayerDestroyScreenManager, &DestroyScreenManager) &&
        RegisterPlayerStep(kPlayerTakeCursorOffScreen, [] {
            if (ScreenManager* screen = GetScreenManagerPtr())
            {
                screen->SetCursorInsideWindow(false);
                ScreenManagerSetActiveFlag(*screen, false);
            }
        });
}
