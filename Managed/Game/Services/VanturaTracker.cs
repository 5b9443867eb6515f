using OrvelEngine;

// Connects the game to the player-analytics service: starts the analytics session with the
// application identifier of this build's flavour and reports the installation time. A flavour
// without an identifier records nothing. Main thread only.
public class VanturaTracker : MonoBehaviour
{
    public const long NoIdentifier = -1;
    public const long FullIdentifier = 3141500201L;
    public const long DeluxeIdentifier = 3141500203L;
    public const long PreviewIdentifier = 3141500200L;

    public VanturaSession session;
    public bool started;

    void Start()
    {
        session = gameObject.AddComponent<VanturaSession>();
        session.loggingEnabled = false;
        session.testServer = false;
        session.pushNotificationsEnabled = true;
        long identifier = SelectApplicationId();
        if (identifier == NoIdentifier)
        {
            GameUtil.Log("This build's flavour has no analytics identifier; the tracker records nothing");
            return;
        }
        VanturaSession.Start(identifier);
        started = true;
    }

    // By store kind, then edition and variant.
    public static long SelectApplicationId()
    {
        if (BuildInfo.Target == 0)
            return PreviewIdentifier;
        if (BuildInfo.Target != 1)
            return NoIdentifier;
        if (BuildInfo.Variant == 3)
            return DeluxeIdentifier;
        return BuildInfo.SubTarget == 1 ? NoIdentifier : FullIdentifier;
    }

    // Invoked by message name once the session runs.
    public void SendInstallInfo()
    {
        if (!started)
            return;
        GameConfig config = GameRoot.get_GameConfig();
        long installed = config != null ? config.GetFirstLaunchTime() : 0;
        VanturaSession.RecordLargeEvent(null, null, null, null, null, null, null, installed);
    }
}
