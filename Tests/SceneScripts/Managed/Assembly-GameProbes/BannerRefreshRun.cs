using System.Collections;
using System.Globalization;
using OrvelEngine;

// A banner build (ad mode 1) at a scene change: the banner is set up, its first refresh check
// arms the cool-down, and the script then runs the refresh routine as the game flow does between
// scenes. The routine loads the refresh scene asynchronously, waits while it loads and then
// RefreshSettle seconds before the refresh. "banner run: " lines give the scene and the game time
// of each step, so the player's output can be read back.
public class BannerRefreshRun : MonoBehaviour
{
    public string identifier = "PLAYER-RUN-BANNER-0123456789ABCDEFGH";
    float loadedAt = -1.0f;

    static string Seconds(float t) { return t.ToString("0.000", CultureInfo.InvariantCulture); }

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
        BuildInfo.OverrideForTests(BuildInfo.Target, BuildInfo.SubTarget, BuildInfo.Variant, 1, BuildInfo.Stage);
        BannerAds.identifier = identifier;
        BannerAds.Restart();
        BannerAds.Init();
        Debug.Log("banner run: first check " + BannerAds.CanRefresh());
    }

    IEnumerator Start()
    {
        Debug.Log("banner run: refresh starts in " + Application.loadedLevelName + " at " + Seconds(Time.time));
        yield return StartCoroutine(BannerAds.RefreshRoutine());
        Debug.Log("banner run: refreshed in " + Application.loadedLevelName + " " + Seconds(Time.time - loadedAt)
            + " s after the load, request pending " + BannerAds.requestPending + ", cool-down " + Seconds(BannerAds.refreshCooldown));
    }

    void OnLevelWasLoaded(int level)
    {
        loadedAt = Time.time;
        Debug.Log("banner run: loaded " + Application.loadedLevelName + " at " + Seconds(loadedAt) + ", still loading "
            + Application.isLoadingLevel);
    }
}
