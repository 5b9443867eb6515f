using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// The interstitial service's credentials: eight pairs of the services-settings file, empty by
// default, read once on first use:
//
//   { "interstitials": { "appId1": "...", "appSignature1": "...", ... "appId8": "...", "appSignature8": "..." } }
public static class InterstitialSettings
{
    public const string Section = "interstitials";
    public const int PairCount = 8;

    static bool s_Loaded;
    static readonly string[] s_Ids = new string[PairCount];
    static readonly string[] s_Signatures = new string[PairCount];

    // Pair 1 to 8; both texts empty for any other number.
    public static void GetPair(int pair, out string id, out string signature)
    {
        Load();
        bool known = pair >= 1 && pair <= PairCount;
        id = known ? s_Ids[pair - 1] : "";
        signature = known ? s_Signatures[pair - 1] : "";
    }

    public static void SetPair(int pair, string id, string signature)
    {
        Load();
        if (pair < 1 || pair > PairCount)
            return;
        s_Ids[pair - 1] = id ?? "";
        s_Signatures[pair - 1] = signature ?? "";
    }

    // The next use reads the file again.
    public static void Reload()
    {
        s_Loaded = false;
    }

    static void Load()
    {
        if (s_Loaded)
            return;
        s_Loaded = true;
        IDictionary<string, object> values = ServicesSettingsFile.ReadSection(Section, "interstitial settings");
        for (int i = 0; i < PairCount; ++i)
        {
            string n = (i + 1).ToString(CultureInfo.InvariantCulture);
            s_Ids[i] = ServicesSettingsFile.Text(values, "appId" + n);
            s_Signatures[i] = ServicesSettingsFile.Text(values, "appSignature" + n);
        }
    }
}

// Full-screen interstitial ads at three locations: once shortly after launch, on returning from
// the background, and on every fourth armed request of the screens. Locations are cached ahead;
// the service's notifications say which are cached and when a shown ad is over, and the caller's
// completion runs then (or at once when no ad is shown). Location names compare without regard
// to case. One component on a child of the game root; main thread only.
public class InterstitialAds : MonoBehaviour
{
    public const string ManagerObjectName = "ChartBoostManager";
    public const string FinishedText = "Interstitial finished: ";
    public const string FailedText = "Interstitial failed to load: ";
    public const int RequestsPerAd = 4;
    public const float LaunchDelay = 1.5f;

    public string launchLocation = "Launch";
    public string resumeLocation = "Resume";
    public string requestLocation = "Request";
    public Dictionary<string, bool> cachedLocations;
    public Action onComplete;
    public GameObject adManagerObject;
    public bool requestArmed;
    public int requestCount;
    public bool adShown;
    public bool launchResultReady;
    public bool launchAdShown;
    public bool paused;

    Action<string> m_OnCached;
    Action<string> m_OnFinished;
    Action<string> m_OnFailed;

    void Awake()
    {
        cachedLocations = new Dictionary<string, bool>(StringComparer.OrdinalIgnoreCase);
        cachedLocations[launchLocation] = false;
        cachedLocations[resumeLocation] = false;
        cachedLocations[requestLocation] = false;
        m_OnCached = OnCached;
        m_OnFinished = OnFinished;
        m_OnFailed = OnFailed;
        Setup();
    }

    void Start()
    {
        StartCoroutine(LaunchRoutine());
    }

    void OnEnable()
    {
        if (!IsInterstitialMode())
            return;
        ChartBoostManager.didCacheInterstitialEvent += m_OnCached;
        ChartBoostManager.didDismissInterstitialEvent += m_OnFinished;
        ChartBoostManager.didCloseInterstitialEvent += m_OnFinished;
        ChartBoostManager.didClickInterstitialEvent += m_OnFinished;
        ChartBoostManager.didFailToLoadInterstitialEvent += m_OnFailed;
    }

    // Always unsubscribes: removing a handler that was never added does nothing.
    void OnDisable()
    {
        ChartBoostManager.didCacheInterstitialEvent -= m_OnCached;
        ChartBoostManager.didDismissInterstitialEvent -= m_OnFinished;
        ChartBoostManager.didCloseInterstitialEvent -= m_OnFinished;
        ChartBoostManager.didClickInterstitialEvent -= m_OnFinished;
        ChartBoostManager.didFailToLoadInterstitialEvent -= m_OnFailed;
    }

    void OnApplicationPause(bool pausedNow)
    {
        paused = pausedNow;
        if (pausedNow)
            return;
        Setup();
        if (!IsAllowed())
            return;
        if (adShown)
            adShown = false;
        else
            ShowLocation(resumeLocation, true);
        CacheAll();
    }

    // Re-caching, which no game code calls, and arming the next request, which the game mode
    // does after a passed level.
    public void RecacheAll(string ignored)
    {
        CacheAll();
    }

    public void ArmNextRequest()
    {
        requestArmed = true;
    }

    public static bool IsInterstitialMode()
    {
        return BuildInfo.AdMode == 2;
    }

    // The resume and request ads.
    public static bool IsAllowed()
    {
        return BuildInfo.AdMode == 2 && BuildInfo.Variant == 3;
    }

    public bool IsLocation(string location, string known)
    {
        return location != null && string.Equals(location, known, StringComparison.OrdinalIgnoreCase);
    }

    public bool MayShow(string location)
    {
        return (IsLocation(location, launchLocation) && IsInterstitialMode()) || IsAllowed();
    }

    public bool IsCached(string location)
    {
        bool cached;
        return location != null && cachedLocations.TryGetValue(location, out cached) && cached;
    }

    // The credential pair of this build: by target, second target and build variant; 0 for none.
    public static int CredentialPair(int target, int subTarget, int buildVariant)
    {
        switch (target)
        {
            case 2: return buildVariant == 3 ? 1 : 2;
            case 5: return buildVariant == 3 ? 3 : 4;
            case 1:
                if (subTarget == 1)
                    return 5;
                return buildVariant == 3 ? 6 : 7;
            case 0: return 8;
            default: return 0;
        }
    }

    public bool Setup()
    {
        if (!IsAllowed() && !IsInterstitialMode())
            return false;
        if (adManagerObject == null)
        {
            adManagerObject = new GameObject(ManagerObjectName);
            adManagerObject.transform.parent = transform;
            adManagerObject.AddComponent<ChartBoostManager>();
        }
        string id, signature;
        InterstitialSettings.GetPair(CredentialPair(BuildInfo.Target, BuildInfo.SubTarget, BuildInfo.Variant), out id, out signature);
        if (id.Length == 0 || signature.Length == 0)
            return false;
        ChartBoostBinding.init(id, signature);
        CacheAll();
        return true;
    }

    // The screens' entry: shows the request ad on the fourth armed request (and on any later
    // one while it has not finished), else runs the action at once.
    public void TryShow(Action action)
    {
        onComplete = action;
        if (!IsAllowed())
        {
            RunCompletion();
            return;
        }
        if (requestArmed)
        {
            ++requestCount;
            requestArmed = false;
        }
        if (requestCount >= RequestsPerAd)
            ShowLocation(requestLocation, false);
        else
            RunCompletion();
    }

    public void ShowLocation(string location, bool force)
    {
        if (!MayShow(location))
        {
            RunCompletion();
            return;
        }
        if (IsCached(location) || force)
        {
            adShown = true;
            ChartBoostBinding.showInterstitial(location);
            return;
        }
        CacheLocation(location);
        RunCompletion();
    }

    public void CacheLocation(string location)
    {
        if (MayShow(location) && BuildInfo.AdMode == 2)
            ChartBoostBinding.cacheInterstitial(location);
    }

    public void CacheAll()
    {
        List<string> locations = new List<string>(cachedLocations.Keys);
        foreach (string location in locations)
            if (!IsCached(location) && MayShow(location))
                CacheLocation(location);
    }

    public void RunCompletion()
    {
        Action action = onComplete;
        if (action == null)
            return;
        onComplete = null;
        action();
    }

    // A location the component does not know (null, empty, anything else) changes no flag.
    bool IsKnown(string location)
    {
        return location != null && cachedLocations.ContainsKey(location);
    }

    public void OnCached(string location)
    {
        if (IsKnown(location))
            cachedLocations[location] = true;
    }

    public void OnFinished(string location)
    {
        Debug.Log(FinishedText + Shortened(location));
        if (IsKnown(location))
        {
            cachedLocations[location] = false;
            CacheLocation(location);
        }
        if (IsLocation(location, launchLocation))
        {
            launchResultReady = true;
            launchAdShown = true;
        }
        if (IsLocation(location, requestLocation))
            requestCount = 0;
        RunCompletion();
    }

    public void OnFailed(string location)
    {
        Debug.Log(FailedText + Shortened(location));
        if (IsKnown(location))
            cachedLocations[location] = false;
        if (IsLocation(location, launchLocation))
        {
            launchResultReady = true;
            launchAdShown = false;
        }
        RunCompletion();
    }

    // Notifications come from outside: their text is logged at most 64 characters long.
    static string Shortened(string location)
    {
        if (location == null)
            return "(none)";
        return location.Length <= 64 ? location : location.Substring(0, 64) + "...";
    }

    // The launch ad, 1.5 s after start: the sequence waits for the service's answer.
    IEnumerator LaunchRoutine()
    {
        yield return new WaitForSeconds(LaunchDelay);
        if (IsInterstitialMode())
        {
            launchResultReady = false;
            ShowLocation(launchLocation, true);
            while (!launchResultReady)
                yield return null;
        }
        // A launch ad that was not shown gives way to the resume ad once the main menu has been
        // visited more than once.
        GameConfig config = GameRoot.Instance != null ? GameRoot.get_GameConfig() : null;
        if (IsAllowed() && !launchAdShown && config != null && config.GetMenuVisitCount() > 1)
            ShowLocation(resumeLocation, true);
    }
}
