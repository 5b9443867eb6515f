// Platform questions and platform switches of the plug-in layer. On this (the iPhone) build the
// switches only read the platform and change nothing; the availability predicates are always
// true; the player predicates are true exactly on the iPhone player.
public static class PlatformQuery
{
    // Reads the platform (the game calls it early so the platform is asked once at start).
    public static void Touch()
    {
        int ignored = PluginPlatform.current;
    }

    public static void SetStatusBarHidden(bool hidden)
    {
        int ignored = PluginPlatform.current;
    }

    public static void SetInterfaceOrientation(OrvelEngine.ScreenOrientation orientation)
    {
        int ignored = PluginPlatform.current;
    }

    public static void SetIdleTimerDisabled(bool disabled)
    {
        int ignored = PluginPlatform.current;
    }

    public static bool IsStoreAvailable() { return true; }
    public static bool IsSharingAvailable() { return true; }
    public static bool IsRatingAvailable() { return true; }

    public static bool IsIPhonePlayer() { return PluginPlatform.isIPhonePlayer; }
    public static bool IsHandheldPlayer() { return PluginPlatform.isIPhonePlayer; }
    public static bool HasNativePlugins() { return PluginPlatform.isIPhonePlayer; }

    public static void OpenSettings() { }
    public static void OpenStorePage(string identifier) { }
    public static void Vibrate(float seconds) { }
}
