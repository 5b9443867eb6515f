using OrvelEngine;

// Where the bindings ask which player runs. Only the iPhone player (8) has the native plug-ins;
// on every other platform each binding operation is a silent no-op with its default result.
// An override (set by tests, or by a host that runs the scripts elsewhere) replaces the engine's
// answer for every binding; null restores it.
public static class PluginPlatform
{
    public const int IPhonePlayer = 8;

    static int? s_Override;

    public static int? platformOverride
    {
        get { return s_Override; }
        set { s_Override = value; }
    }

    public static int current
    {
        get { return s_Override.HasValue ? s_Override.Value : Application.platform; }
    }

    public static bool isIPhonePlayer
    {
        get { return current == IPhonePlayer; }
    }
}
