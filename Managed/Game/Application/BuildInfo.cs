using System.Globalization;
using OrvelEngine;

// The constants of this build's flavour. Nothing changes them after class initialisation.
public static class BuildInfo
{
    public static readonly int storeKind = 1;
    public static readonly int variant = 6;
    // 0 writes the debug log (GameUtil.Log); 2 is the release kind.
    public static readonly int buildKind = 2;
    public static readonly int adFlavour = 2;
    public static readonly int edition = 2;
    public static readonly int gameServiceEnabled = 1;
    public static readonly int onlineFeatures = 1;
    // 1: the catalogue carries the bonus pack.
    public static readonly int bonusPackEnabled = 1;
    // Catalogue packs of a lower build level are left out of this build.
    public const int ContentLevel = 2;

    public const string AppIdentifier = "com.orvel.bagtheshopping";

    // The same constants under the names the ad, analytics and achievement services use: the
    // target is the store kind, the second target the variant, the build variant the edition,
    // the ad mode the ad flavour and the stage the build kind. Tests replace them through
    // OverrideForTests; ClearOverride returns to the build's values.
    static int? s_Target, s_SubTarget, s_Variant, s_AdMode, s_Stage;

    public static int Target { get { return s_Target ?? storeKind; } }
    public static int SubTarget { get { return s_SubTarget ?? variant; } }
    public static int Variant { get { return s_Variant ?? edition; } }
    public static int AdMode { get { return s_AdMode ?? adFlavour; } }
    public static int Stage { get { return s_Stage ?? buildKind; } }

    public static void OverrideForTests(int target, int subTarget, int buildVariant, int adMode, int stage)
    {
        s_Target = target;
        s_SubTarget = subTarget;
        s_Variant = buildVariant;
        s_AdMode = adMode;
        s_Stage = stage;
    }

    public static void ClearOverride()
    {
        s_Target = s_SubTarget = s_Variant = s_AdMode = s_Stage = null;
    }

    public static string GetAppIdentifier() { return AppIdentifier; }

    public static string GetEditionName()
    {
        if (storeKind != 0 && storeKind != 1)
            return "";
        if (storeKind == 0)
            return "Preview";
        if (edition == 3)
            return "Deluxe";
        return variant == 1 ? "Lite" : "Full";
    }

    public static string GetBuildKindName()
    {
        return buildKind == 2 ? "Release" : "Development";
    }

    public static string Describe()
    {
        SettingsLibrary settings = GameResources.get_Settings();
        string version = settings != null ? settings.versionText : "";
        int number = settings != null ? settings.buildNumber : 0;
        CultureInfo c = CultureInfo.InvariantCulture;
        return "v:" + version + " b:" + number.ToString(c) + " s:" + storeKind.ToString(c) + " r:" + variant.ToString(c)
            + " k:" + buildKind.ToString(c) + " a:" + adFlavour.ToString(c) + " v:" + edition.ToString(c)
            + " g:" + gameServiceEnabled.ToString(c) + " d:" + SystemInfo.deviceModel + " o:" + SystemInfo.operatingSystem;
    }
}
