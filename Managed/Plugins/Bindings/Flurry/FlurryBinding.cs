using System.Collections.Generic;
using System.Runtime.InteropServices;

// The analytics and ad-space plug-in's operations (pattern of GameCenterBinding). Parameter
// dictionaries cross as JSON text made by the REST kit's encoder; a null dictionary is replaced
// by an empty one first, on every platform, so the plug-in always reads an object ("{}").
public class FlurryBinding
{
    [DllImport("__Internal")] static extern void _flurryStartSession(string applicationKey);
    [DllImport("__Internal")] static extern void _flurryLogEvent(string eventName, byte timed);
    [DllImport("__Internal")] static extern void _flurryLogEventWithParameters(string eventName, string parametersJson, byte timed);
    [DllImport("__Internal")] static extern void _flurryEndTimedEvent(string eventName, string parametersJson);
    [DllImport("__Internal")] static extern void _flurrySetAge(int age);
    [DllImport("__Internal")] static extern void _flurrySetGender(string gender);
    [DllImport("__Internal")] static extern void _flurrySetUserId(string userId);
    [DllImport("__Internal")] static extern void _flurrySetSessionReportsOnCloseEnabled(byte enabled);
    [DllImport("__Internal")] static extern void _flurrySetSessionReportsOnPauseEnabled(byte enabled);
    [DllImport("__Internal")] static extern void _flurryAdsInitialize(byte enableTestAds);
    [DllImport("__Internal")] static extern void _flurryAdsSetUserCookies(string cookiesJson);
    [DllImport("__Internal")] static extern void _flurryAdsClearUserCookies();
    [DllImport("__Internal")] static extern void _flurryAdsSetKeywords(string keywordsJson);
    [DllImport("__Internal")] static extern void _flurryAdsClearKeywords();
    [DllImport("__Internal")] static extern void _flurryFetchAdForSpace(string space, int size);
    [DllImport("__Internal")] static extern byte _flurryIsAdAvailableForSpace(string space, int size);
    [DllImport("__Internal")] static extern void _flurryFetchAndDisplayAdForSpace(string space, int size);
    [DllImport("__Internal")] static extern void _flurryDisplayAdForSpace(string space, int size);
    [DllImport("__Internal")] static extern void _flurryRemoveAdFromSpace(string space);

    static bool OnDevice { get { return PluginPlatform.isIPhonePlayer; } }

    public static void startSession(string applicationKey)
    {
        if (OnDevice)
            _flurryStartSession(applicationKey);
    }

    public static void logEvent(string eventName, bool timed)
    {
        if (OnDevice)
            _flurryLogEvent(eventName, PluginNative.Flag(timed));
    }

    public static void logEventWithParameters(string eventName, Dictionary<string, string> parameters, bool timed)
    {
        if (parameters == null)
            parameters = new Dictionary<string, string>();
        if (OnDevice)
            _flurryLogEventWithParameters(eventName, RestKitJson.encodeForPlugin(parameters), PluginNative.Flag(timed));
    }

    public static void endTimedEvent(string eventName)
    {
        endTimedEvent(eventName, new Dictionary<string, string>());
    }

    public static void endTimedEvent(string eventName, Dictionary<string, string> parameters)
    {
        if (parameters == null)
            parameters = new Dictionary<string, string>();
        if (OnDevice)
            _flurryEndTimedEvent(eventName, RestKitJson.encodeForPlugin(parameters));
    }

    public static void setAge(int age)
    {
        if (OnDevice)
            _flurrySetAge(age);
    }

    public static void setGender(string gender)
    {
        if (OnDevice)
            _flurrySetGender(gender);
    }

    public static void setUserId(string userId)
    {
        if (OnDevice)
            _flurrySetUserId(userId);
    }

    public static void setSessionReportsOnCloseEnabled(bool enabled)
    {
        if (OnDevice)
            _flurrySetSessionReportsOnCloseEnabled(PluginNative.Flag(enabled));
    }

    public static void setSessionReportsOnPauseEnabled(bool enabled)
    {
        if (OnDevice)
            _flurrySetSessionReportsOnPauseEnabled(PluginNative.Flag(enabled));
    }

    public static void adsInitialize(bool enableTestAds)
    {
        if (OnDevice)
            _flurryAdsInitialize(PluginNative.Flag(enableTestAds));
    }

    // The cookies as JSON object text, passed through.
    public static void adsSetUserCookies(string cookiesJson)
    {
        if (OnDevice)
            _flurryAdsSetUserCookies(cookiesJson);
    }

    public static void adsClearUserCookies()
    {
        if (OnDevice)
            _flurryAdsClearUserCookies();
    }

    public static void adsSetKeywords(string keywordsJson)
    {
        if (OnDevice)
            _flurryAdsSetKeywords(keywordsJson);
    }

    public static void adsClearKeywords()
    {
        if (OnDevice)
            _flurryAdsClearKeywords();
    }

    public static void fetchAdForSpace(string space, int adSize)
    {
        if (OnDevice)
            _flurryFetchAdForSpace(space, adSize);
    }

    public static bool isAdAvailableForSpace(string space, int adSize)
    {
        return OnDevice && PluginNative.IsSet(_flurryIsAdAvailableForSpace(space, adSize));
    }

    public static void fetchAndDisplayAdForSpace(string space, int adSize)
    {
        if (OnDevice)
            _flurryFetchAndDisplayAdForSpace(space, adSize);
    }

    public static void displayAdForSpace(string space, int adSize)
    {
        if (OnDevice)
            _flurryDisplayAdForSpace(space, adSize);
    }

    public static void removeAdFromSpace(string space)
    {
        if (OnDevice)
            _flurryRemoveAdFromSpace(space);
    }
}
