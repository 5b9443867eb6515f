using System;
using OrvelEngine;

// Which player the client runs in, and the hosting page it can call. The engine answers the
// platform; an override (set by tests, or by a host that embeds the client differently) replaces
// that answer for the whole client, so the web-player and editor paths can run on this player.
public static class VanturaPlatform
{
    public const int IPhonePlayer = 8;
    public const int WebPlayerOne = 3;
    public const int WebPlayerTwo = 5;
    public const int MacEditor = 0;
    public const int WindowsEditor = 7;

    static int? s_Override;

    // Receives the host-page calls (function name, arguments); the engine's page call by default.
    public static Action<string, object[]> HostPageCall = Application.ExternalInvoke;

    public static int? Override
    {
        get { return s_Override; }
        set { s_Override = value; }
    }

    public static int Current
    {
        get { return s_Override.HasValue ? s_Override.Value : Application.platform; }
    }

    public static bool IsIPhone { get { return Current == IPhonePlayer; } }
    public static bool IsWebPlayer { get { return Current == WebPlayerOne || Current == WebPlayerTwo; } }

    public static bool IsEditor
    {
        get { return s_Override.HasValue ? s_Override.Value == MacEditor || s_Override.Value == WindowsEditor : Application.isEditor; }
    }
}
