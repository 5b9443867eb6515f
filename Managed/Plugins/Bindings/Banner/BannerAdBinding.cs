using OrvelEngine;

// The banner-advert component the game's banner controller drives. No banner plug-in is part of
// this player: every static operation only asks for the platform and does nothing, on every
// platform, and no banner call reaches native code. The component still lays the banner out for
// the screen it finds, so the controller's calls and the screen orientation behave as on a
// device with the plug-in.
public class BannerAdBinding : MonoBehaviour
{
    public string adUnitId = "";
    public bool keepObject = true;
    public bool landscape = true;
    public float refreshInterval = 30.0f;

    // The last layout calls, for the game's controller and tests to read back (the plug-in, were
    // it here, would keep the same).
    public static int lastPosition = -1;
    public static float lastX;
    public static float lastY;
    public static int lastLayout = -1;

    public static void createBanner(string adUnitId) { int ignored = PluginPlatform.current; }
    public static void setRefreshInterval(float seconds) { int ignored = PluginPlatform.current; }

    public static void configure(int position, float x, float y)
    {
        int ignored = PluginPlatform.current;
        lastPosition = position;
        lastX = x;
        lastY = y;
    }

    public static void showBanner() { int ignored = PluginPlatform.current; }
    public static void hideBanner() { int ignored = PluginPlatform.current; }

    public static void layoutBanner(int orientation)
    {
        int ignored = PluginPlatform.current;
        lastLayout = orientation;
    }

    public static void noOpA() { int ignored = PluginPlatform.current; }
    public static void noOpB() { int ignored = PluginPlatform.current; }

    public static bool isBannerShown()
    {
        int ignored = PluginPlatform.current;
        return false;
    }

    // The first-generation iPad, or a screen 1024 or 768 pixels wide.
    public static bool IsTablet()
    {
        int width = PluginScreen.width();
        return PluginScreen.generation() == DeviceGeneration.iPad1Gen || width == 1024 || width == 768;
    }

    void Start()
    {
        createBanner(adUnitId);
        if (landscape)
        {
            if (IsTablet())
                configure(5, (PluginScreen.width() - 468) / 2, 0);
            else
                configure(0, 80, 0);
            layoutBanner(3);
            PluginScreen.setOrientation(ScreenOrientation.LandscapeLeft);
        }
        else
            configure(IsTablet() ? 3 : 0, 0, 0);
        setRefreshInterval(refreshInterval);
        if (!keepObject)
            Destroy(gameObject);
    }

    void Update()
    {
        DeviceOrientation device = PluginScreen.deviceOrientation();
        if ((int)PluginScreen.getOrientation() == (int)device)
            return;
        bool deviceLandscape = device == DeviceOrientation.LandscapeLeft || device == DeviceOrientation.LandscapeRight;
        bool devicePortrait = device == DeviceOrientation.Portrait || device == DeviceOrientation.PortraitUpsideDown;
        if ((deviceLandscape && landscape) || (devicePortrait && !landscape))
        {
            layoutBanner((int)device);
            PluginScreen.setOrientation((ScreenOrientation)device);
        }
    }
}
