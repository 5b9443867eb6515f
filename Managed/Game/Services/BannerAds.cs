using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// The banner advert of builds whose ad mode is 1: placed by device class, shown and hidden for
// the screens, refreshed during scene changes at most every RefreshCooldown seconds, requested
// again RequestDelayFrames ticks after a refresh. On this platform the binding does nothing, so
// what can be seen is the state, the log and the height the banner takes. The identifier is a
// setting of the services-settings file ("banner": { "identifier": "..." }), empty by default:
// then no banner is created. Every "now" is the game clock's. Main thread only.
public static class BannerAds
{
    public const string SettingsSection = "banner";
    public const string RefreshSceneName = "BannerRefreshing";
    public const float RefreshInterval = 30.0f;
    public const float RefreshCooldown = 120.0f;
    public const int RequestDelayFrames = 5;
    public const float RefreshSettle = 0.3f;

    public const string NoIdentifierText = "No banner identifier is set; no banner is created";
    public const string UnknownDeviceText = "The banner cannot be placed on this device";
    public const string NoCameraText = "No main camera: the banner height stays ";

    public static bool verboseLog = true;
    public static int? deviceClass;
    public static int bannerState;
    public static bool firstRefresh = true;
    public static bool requestPending;
    public static int requestDelayFrames;
    public static DateTime lastTick;
    public static float refreshCooldown;
    public static float bannerHeight;

    static string identifierValue;

    // Read from the services-settings file on first use; tests set it.
    public static string identifier
    {
        get
        {
            if (identifierValue == null)
                identifierValue = ServicesSettingsFile.Text(ServicesSettingsFile.ReadSection(SettingsSection, "banner settings"), "identifier");
            return identifierValue;
        }
        set { identifierValue = value; }
    }

    public static bool IsEnabled()
    {
        return BuildInfo.AdMode == 1;
    }

    static void Note(string text)
    {
        if (verboseLog)
            GameUtil.Log("Banner: " + text);
    }

    // Back to the state before Init, for a new start.
    public static void Restart()
    {
        deviceClass = null;
        bannerState = 0;
        firstRefresh = true;
        requestPending = false;
        requestDelayFrames = 0;
        refreshCooldown = 0.0f;
    }

    public static void Init()
    {
        deviceClass = DeviceHelper.GetDeviceClass();
        string id = identifier;
        if (string.IsNullOrEmpty(id))
        {
            Debug.LogWarning(NoIdentifierText);
            return;
        }
        BannerAdBinding.createBanner(id);
        BannerAdBinding.setRefreshInterval(RefreshInterval);
        lastTick = KitClock.Now;
        Layout();
        Request();
    }

    // The banner's place and height by device class, in screen points.
    public static void Layout()
    {
        float w = Screen.width;
        float h = Screen.height;
        float x = 0.0f, y = 0.0f;
        int anchor = 0;
        if (deviceClass.HasValue)
        {
            int target = BuildInfo.Target;
            switch (deviceClass.Value)
            {
                case 0:
                    x = w * 0.5f - 160.0f;
                    y = h - 50.0f;
                    SetHeightFromPixels(50.0f);
                    break;
                case 1:
                    x = w * 0.25f - 160.0f;
                    y = h * 0.5f - 50.0f;
                    SetHeightFromPixels(100.0f);
                    break;
                case 2:
                    x = w * 0.5f - 364.0f;
                    y = h - 90.0f;
                    anchor = 3;
                    if (target == 0 || target == 1)
                        SetHeightFromPixels(target == 0 ? 50.0f : 90.0f);
                    break;
                case 3:
                    x = w * 0.25f - 364.0f;
                    y = h * 0.5f - 90.0f;
                    anchor = 3;
                    if (target == 0 || target == 1)
                        SetHeightFromPixels(target == 0 ? 100.0f : 180.0f);
                    break;
            }
        }
        else if (Application.isEditor)
        {
            SetHeightFromPixels(100.0f);
        }
        else
        {
            Debug.LogError(UnknownDeviceText);
        }
        BannerAdBinding.configure(anchor, x, y);
        BannerAdBinding.hideBanner();
        bannerState = 0;
    }

    // The world height of `pixels` screen points at the main camera; false without one.
    public static bool TryPixelsToWorld(float pixels, out float world)
    {
        world = 0.0f;
        Camera camera = Camera.main;
        if (camera == null)
            return false;
        Vector3 top = camera.ScreenToWorldPoint(new Vector3(0.0f, pixels, 0.0f));
        Vector3 bottom = camera.ScreenToWorldPoint(new Vector3(0.0f, 0.0f, 0.0f));
        world = Mathf.Abs(top.y - bottom.y);
        return true;
    }

    // 0 without a main camera.
    public static float PixelsToWorld(float pixels)
    {
        float world;
        TryPixelsToWorld(pixels, out world);
        return world;
    }

    static void SetHeightFromPixels(float pixels)
    {
        float world;
        if (TryPixelsToWorld(pixels, out world))
            bannerHeight = world;
        else
            Debug.LogWarning(NoCameraText + bannerHeight.ToString(CultureInfo.InvariantCulture));
    }

    public static void Request()
    {
        if (!IsEnabled())
            return;
        if (deviceClass.HasValue && deviceClass.Value == 2)
        {
            Note("no request on this tablet");
            return;
        }
        BannerAdBinding.noOpA();
    }

    // The callers pass false; true does nothing.
    public static void Show(bool flag)
    {
        if (!IsEnabled() || flag)
            return;
        bannerState = 2;
        BannerAdBinding.showBanner();
    }

    public static void Hide()
    {
        if (!IsEnabled())
            return;
        BannerAdBinding.hideBanner();
        bannerState = 0;
    }

    public static void HideForOverlay()
    {
        Hide();
        if (IsEnabled())
            bannerState = 1;
    }

    public static void Suspend()
    {
        if (!IsEnabled())
            return;
        PlatformQuery.Touch();
        BannerAdBinding.hideBanner();
    }

    public static void OnResume()
    {
        if (bannerState != 2 && bannerState != 1)
            return;
        Hide();
        Show(false);
    }

    // The device orientation as the screens' orientation follower last saw it.
    public static void OnOrientationChanged(int orientation)
    {
        if (bannerState == 2)
            BannerAdBinding.layoutBanner(orientation);
    }

    public static void OnBannerEvent()
    {
        if (bannerState == 0)
            Hide();
    }

    // Every frame. A clock set back counts as no time.
    public static void Tick()
    {
        DateTime now = KitClock.Now;
        double seconds = (now - lastTick).TotalSeconds;
        float d = seconds > 0.0 ? (float)seconds : 0.0f;
        lastTick = now;
        if (refreshCooldown > 0.0f)
            refreshCooldown -= d;
        if (requestPending)
        {
            --requestDelayFrames;
            if (requestDelayFrames <= 0)
            {
                Request();
                requestPending = false;
            }
        }
    }

    public static bool CanRefresh()
    {
        if (!IsEnabled())
            return false;
        if (firstRefresh)
        {
            firstRefresh = false;
            refreshCooldown = 0.0f;
            return false;
        }
        if (refreshCooldown > 0.0f)
        {
            Note("next refresh in " + refreshCooldown.ToString("0.0", CultureInfo.InvariantCulture) + " s");
            return false;
        }
        if (!PlatformQuery.IsIPhonePlayer() && !BannerAdBinding.isBannerShown())
            return false;
        return true;
    }

    public static void Refresh()
    {
        if (BannerAdBinding.isBannerShown())
        {
            BannerAdBinding.noOpB();
            refreshCooldown = RefreshCooldown;
            if (bannerState == 2)
            {
                BannerAdBinding.hideBanner();
                bannerState = 1;
            }
        }
        else
        {
            Note("no banner shown to refresh");
        }
        requestPending = true;
        requestDelayFrames = RequestDelayFrames;
    }

    // Run by the game flow during scene changes.
    public static IEnumerator RefreshRoutine()
    {
        if (!CanRefresh())
        {
            Request();
            yield break;
        }
        Application.LoadLevelAsync(RefreshSceneName);
        while (Application.isLoadingLevel)
            yield return null;
        yield return new WaitForSeconds(RefreshSettle);
        Refresh();
    }
}
