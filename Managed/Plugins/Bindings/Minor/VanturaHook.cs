using OrvelEngine;

// The analytics session as the game's scenes place it: the session component itself, waking as
// the session does. Its quit step is left empty; the base's one only stops the heartbeat, which
// the process's end stops anyway, and logs the quit line.
public class VanturaHook : VanturaSession
{
    public VanturaHook() : base() {}

    protected override void Awake()
    {
        base.Awake();
    }

    protected override void OnApplicationQuit() {}
}
