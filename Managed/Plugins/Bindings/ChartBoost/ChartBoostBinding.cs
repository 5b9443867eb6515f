using System.Runtime.InteropServices;
using OrvelEngine;

// The interstitial-ad plug-in's operations (pattern of GameCenterBinding). The plug-in pauses
// the engine itself while an interstitial or the more-apps page is on screen.
public class ChartBoostBinding
{
    [DllImport("__Internal")] static extern void _chartBoostInit(string applicationId, string applicationSignature);
    [DllImport("__Internal")] static extern void _chartBoostCacheInterstitial(string location);
    [DllImport("__Internal")] static extern byte _chartBoostHasCachedInterstitial(string location);
    [DllImport("__Internal")] static extern void _chartBoostShowInterstitial(string location);
    [DllImport("__Internal")] static extern void _chartBoostCacheMoreApps();
    [DllImport("__Internal")] static extern void _chartBoostShowMoreApps();
    [DllImport("__Internal")] static extern void _chartBoostForceOrientation(string orientation);

    public static void init(string applicationId, string applicationSignature)
    {
        if (PluginPlatform.isIPhonePlayer)
            _chartBoostInit(applicationId, applicationSignature);
    }

    // A null or empty location is the default location.
    public static void cacheInterstitial(string location)
    {
        if (PluginPlatform.isIPhonePlayer)
            _chartBoostCacheInterstitial(location);
    }

    public static bool hasCachedInterstitial(string location)
    {
        return PluginPlatform.isIPhonePlayer && PluginNative.IsSet(_chartBoostHasCachedInterstitial(location));
    }

    public static void showInterstitial(string location)
    {
        if (PluginPlatform.isIPhonePlayer)
            _chartBoostShowInterstitial(location);
    }

    public static void cacheMoreApps()
    {
        if (PluginPlatform.isIPhonePlayer)
            _chartBoostCacheMoreApps();
    }

    public static void showMoreApps()
    {
        if (PluginPlatform.isIPhonePlayer)
            _chartBoostShowMoreApps();
    }

    // Crosses as the member's name ("Portrait", "LandscapeLeft", ...), which the plug-in reads.
    public static void forceOrientation(ScreenOrientation orientation)
    {
        if (PluginPlatform.isIPhonePlayer)
            _chartBoostForceOrientation(orientation.ToString());
    }
}
