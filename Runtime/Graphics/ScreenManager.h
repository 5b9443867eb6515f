#pragma once
// The process-wide record of the screen: current size and orientation, resolution and
// full-screen requests applied once per frame, allowed orientations and cursor settings.
// The platform's subclass overrides the marked operations.

#include <cstdint>
#include <vector>

struct ScreenResolution
{
    std::int32_t width;
    std::int32_t height;
    std::int32_t refreshRate;
};

enum ScreenOrientationBits
{
    kAllowPortrait = 1,
    kAllowPortraitUpsideDown = 2,
    kAllowLandscapeLeft = 4,
    kAllowLandscapeRight = 8
};

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();

    // Applies pending requests; called once per frame by the player loop.
    virtual void Update();
    virtual bool SetResolutionImmediate(std::int32_t width, std::int32_t height, bool fullScreen, std::int32_t refreshRate); // platform
    virtual std::vector<ScreenResolution> GetResolutions() const;
    virtual ScreenResolution GetCurrentResolution() const; // platform
    virtual bool GetShowCursor() const;
    virtual void SetShowCursor(bool show);
    // Two pairs without effect on this platform; the player clears the first when it stops.
    virtual bool GetCursorInsideWindow() const;
    virtual void SetCursorInsideWindow(bool inside);
    virtual bool GetAllowCursorHide() const;
    virtual void SetAllowCursorHide(std::int32_t allow);
    virtual std::int32_t GetSleepTimeout() const; // platform; -1 never sleep
    virtual void SetSleepTimeout(std::int32_t timeout); // platform
    virtual bool GetMultiDisplayEnabled() const;
    virtual void SetMultiDisplayEnabled(std::int32_t enabled);
    virtual bool GetLockCursor() const;
    virtual void SetLockCursor(bool lock);
    virtual std::int32_t GetWidth() const; // platform
    virtual std::int32_t GetHeight() const; // platform
    virtual std::int32_t GetRequestedWidth() const;
    virtual std::int32_t GetRequestedHeight() const;
    virtual float GetDPI() const; // platform
    virtual bool IsFullScreen() const;
    virtual std::int32_t GetCurrentOrientation() const;
    virtual void SetCurrentOrientation(std::int32_t orientation); // platform
    virtual void SetScreenSize(std::int32_t width, std::int32_t height);

    // Stores the request; nothing happens until Update.
    void RequestResolution(std::int32_t width, std::int32_t height, bool fullScreen, std::int32_t refreshRate);
    void RequestSetFullscreen(bool fullScreen);
    void SetActiveFlag(bool active);
    bool IsActive() const { return m_Active; }
    // Asks the shell to re-evaluate orientations first, then sets or clears the bit.
    void SetAllowedOrientation(std::int32_t orientationBit, bool allowed);
    std::int32_t GetAllowedOrientations() const { return m_AllowedOrientations; }
    bool GetIsOrientationEnabled(std::int32_t orientationBit) const { return (m_AllowedOrientations & orientationBit) != 0; }
    std::int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    void SetRequestedOrientation(std::int32_t orientation) { m_RequestedOrientation = orientation; }

    // The shell's orientation refresh (installed by the shell; tests install their own).
    typedef void (*OrientationRefreshFunc)();
    static OrientationRefreshFunc SetOrientationRefreshCallback(OrientationRefreshFunc callback);

protected:
    // Full-screen change as Update applies it.
    void ApplyFullScreen(bool fullScreen);

    std::int32_t m_RequestedWidth;
    std::int32_t m_RequestedHeight;
    std::int32_t m_RequestedFullscreen; // -1 no request, else 0 or 1
    std::int32_t m_RequestedRefreshRate;
    std::int32_t m_UnusedValue;
    bool m_RequestedFullscreenFlag;
    bool m_UnusedFlag;
    bool m_Active;
    bool m_CursorLocked;
    bool m_FullScreen;
    std::int32_t m_Width;
    std::int32_t m_Height;
    std::int32_t m_AllowedOrientations;
    std::int32_t m_Orientation;
    std::int32_t m_RequestedOrientation;
};

// One instance per process. CreateScreenManager makes the platform's subclass through the
// factory the platform installs (the base class when none is installed); the factory allocates
// with ORVEL_NEW under kMemRenderer, as DestroyScreenManager frees under that label.
typedef ScreenManager* (*ScreenManagerFactory)();
ScreenManagerFactory SetScreenManagerFactory(ScreenManagerFactory factory);
void CreateScreenManager();
void DestroyScreenManager();
ScreenManager& GetScreenManager();
ScreenManager& GetScreenManagerAlias();
ScreenManager* GetScreenManagerPtr();
// The active-flag setter for callers below the screen manager's library.
void ScreenManagerSetActiveFlag(ScreenManager& screen, bool active);
