using OrvelEngine;

// The data components of the two library prefabs. Their stored field order is the data format;
// other code names entries by role.

public class SoundLibraryData : MonoBehaviour
{
    public bool musicOn = true;
    // Gates sound effects.
    public bool soundOn = true;
    // The effects volume.
    public float soundVolume = 1.0f;
    public float musicVolume = 1.0f;
}

public class PrefabLibrary : MonoBehaviour
{
    public GameObject guiInputPrefab;
    public GameObject screensPrefab;
    public GameObject draggingPrefab;
    public GameObject levelManagerPrefab;
    public GameObject sceneAnchorPrefab;
    public GameObject levelPropPrefab;
    public GameObject levelExtraPrefab;
    public GameObject bagPrefab;
    public Material flashMaterial;
    public GameObject countdownPrefab;
    public GameObject critterPrefab;
    public GameObject coinPrefab;
    public GameObject feedbackPrefab;
    public GameObject powerupEffectPrefab;
    public GameObject startupPrefab;
    public float failureDelay = 0.5f;
    public float countdownShowDelay = 0.5f;
    public float countdownHideDelay = 0.5f;
    public float countdownTimePlaying = 4.0f;
    public float countdownTimeFinishing = 2.0f;
}

public class UIPrefabLibrary : MonoBehaviour
{
    public GameObject introScreenPrefab;
    public GameObject resultsScreenPrefab;
    public GameObject pauseScreenPrefab;
    public GameObject overlayPrefab;
    public GameObject finishHighlightPrefab;
    public GameObject fillRuleIcon;
    public GameObject trackerRuleIcon;
    public GameObject themeRuleIcon;
    public GameObject bagRuleIcon;
    public GameObject stockRuleIcon;
    public GameObject pendingRuleIcon;
    public GameObject countRuleIcon;
    public GameObject trackerHudPrefab;
    public GameObject trackerIconPrefab;
    public GameObject doneButtonPrefab;
    public GameObject labelledDoneButtonPrefab;
    // The remaining entries are screens' prefabs, named where those are built.
    public GameObject[] otherPrefabs = new GameObject[20];
    // The level screens' parts: the score widgets' views by kind, the goal icons by goal kind
    // (0, 1, 2, then 3 to 5), the flying star, the time limit's view and its rule icon.
    public GameObject counterViewPrefab;
    public GameObject timerViewPrefab;
    public GameObject meterViewPrefab;
    public GameObject clockViewPrefab;
    public GameObject[] goalIcons = new GameObject[4];
    public GameObject starPrefab;
    public GameObject timeLimitViewPrefab;
    public GameObject timeLimitRuleIcon;
}

public class SettingsLibrary : MonoBehaviour
{
    public string versionText = "";
    public string supportText = "";
    public int buildNumber;
    public bool showDebugInfo;
    public bool showLoadBadges;
    public bool showExcitementBadges;
    // Put before achievement ids in the game service's names where the build asks for it.
    public string idPrefix = "";
}

public class MarkerData : MonoBehaviour
{
}
