using System.Globalization;
using OrvelEngine;

// Brings the game root up with an analytics key, moves to the main menu, and writes a line
// whenever the analytics session opens or ends, with the progress state and the queue's length,
// so that a shell-driven pause and resume can be read back from the player's output.
public class AnalyticsRun : MonoBehaviour
{
    public const string Key = "PLAYERRUNKEY01234567";

    bool reportedActive;
    int reportedState = -1;

    void Awake()
    {
        Tracking.releaseKey = Key;
        Tracking.developmentKey = Key;
        GameRoot.get_GameFlow();
    }

    void Start()
    {
        Tracking.LogProgress(3);
        Report();
    }

    void Update()
    {
        if (Tracking.sessionActive != reportedActive || Tracking.progressState != reportedState)
            Report();
    }

    void Report()
    {
        reportedActive = Tracking.sessionActive;
        reportedState = Tracking.progressState;
        CultureInfo c = CultureInfo.InvariantCulture;
        Debug.Log("analytics: session=" + (reportedActive ? "open" : "ended") + " state=" + reportedState.ToString(c)
            + " previous=" + Tracking.previousProgressState.ToString(c) + " queue=" + Tracking.queueCount.ToString(c)
            + " service=" + (Tracking.analyticsStarted ? "opened" : "closed"));
    }

    void OnApplicationPause(bool paused)
    {
        Report();
    }
}
