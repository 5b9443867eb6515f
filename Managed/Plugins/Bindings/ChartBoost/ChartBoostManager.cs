using System;
using OrvelEngine;

// Receives the interstitial-ad plug-in's messages. Placed in a scene by the game's content; its
// Awake names the object "ChartBoostManager", where the plug-in sends, and keeps it across level
// loads. One static event per message, raised only when it has listeners.
public class ChartBoostManager : MonoBehaviour
{
    public static event Action<string> didFailToLoadInterstitialEvent;
    public static event Action<string> didCacheInterstitialEvent;
    public static event Action<string> didDismissInterstitialEvent;
    public static event Action<string> didCloseInterstitialEvent;
    public static event Action<string> didClickInterstitialEvent;
    public static event Action didFailToLoadMoreAppsEvent;
    public static event Action didCacheMoreAppsEvent;
    // "dismiss", "close" or "click": how the page was left.
    public static event Action<string> didFinishMoreAppsEvent;

    void Awake()
    {
        gameObject.name = "ChartBoostManager";
        DontDestroyOnLoad(gameObject);
    }

    public void didFailToLoadInterstitial(string location) { if (didFailToLoadInterstitialEvent != null) didFailToLoadInterstitialEvent(location); }
    public void didCacheInterstitial(string location) { if (didCacheInterstitialEvent != null) didCacheInterstitialEvent(location); }
    public void didDismissInterstitial(string location) { if (didDismissInterstitialEvent != null) didDismissInterstitialEvent(location); }
    public void didCloseInterstitial(string location) { if (didCloseInterstitialEvent != null) didCloseInterstitialEvent(location); }
    public void didClickInterstitial(string location) { if (didClickInterstitialEvent != null) didClickInterstitialEvent(location); }
    public void didFailToLoadMoreApps(string ignored) { if (didFailToLoadMoreAppsEvent != null) didFailToLoadMoreAppsEvent(); }
    public void didCacheMoreApps(string ignored) { if (didCacheMoreAppsEvent != null) didCacheMoreAppsEvent(); }
    public void didFinishMoreApps(string how) { if (didFinishMoreAppsEvent != null) didFinishMoreAppsEvent(how); }
}
