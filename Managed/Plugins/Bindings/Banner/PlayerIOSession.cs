using System;
using System.Collections.Generic;
using System.IO;
using OrvelEngine;
using PlayerIOClient;

// The back end's identifiers: settings of the services-settings file in the data folder, beside
// the analytics client's section, empty by default (a connect with an empty game identifier
// fails at once). Read once, on first use:
//
//   { "playerIO": { "gameId": "...", "connectionId": "...", "userId": "..." } }
public static class PlayerIOSettings
{
    public const string SettingsFileName = ServicesSettingsFile.FileName;
    public const string Section = "playerIO";

    static bool s_Loaded;
    static string s_GameId = "";
    static string s_ConnectionId = "";
    static string s_UserId = "";

    public static string gameId { get { Load(); return s_GameId; } set { s_Loaded = true; s_GameId = value ?? ""; } }
    public static string connectionId { get { Load(); return s_ConnectionId; } set { s_Loaded = true; s_ConnectionId = value ?? ""; } }
    public static string userId { get { Load(); return s_UserId; } set { s_Loaded = true; s_UserId = value ?? ""; } }

    // The next use reads the file again.
    public static void Reload()
    {
        s_Loaded = false;
        s_GameId = s_ConnectionId = s_UserId = "";
    }

    static void Load()
    {
        if (s_Loaded)
            return;
        s_Loaded = true;
        IDictionary<string, object> values = ServicesSettingsFile.ReadSection(Section, "back-end settings");
        if (values == null)
            return;
        s_GameId = ServicesSettingsFile.Text(values, "gameId");
        s_ConnectionId = ServicesSettingsFile.Text(values, "connectionId");
        s_UserId = ServicesSettingsFile.Text(values, "userId");
    }
}

// Connects the game to its back end when it starts and answers texts from the connected client's
// key-value table. Without a game identifier the back end is off: the session says so once a run
// and never tries to connect. Main thread; the client calls back on it.
public class PlayerIOSession : MonoBehaviour
{
    // The log line's text before the error (29).
    public const string ConnectFailedText = "PlayerIO connection failed:  ";
    public const string OffText = "The back end is off: no game identifier is configured; nothing connects";

    public static PlayerIOSession current;

    static Callback<PlayerIOError> s_ErrorCallback;
    static bool s_OffSaid;

    Client m_Client;

    public bool connected { get { return m_Client != null; } }

    // Whether the back end has the identifiers to connect with.
    public static bool configured { get { return PlayerIOSettings.gameId.Length > 0; } }

    // Says once a run that the back end is off; true when it is.
    public static bool ReportIfOff()
    {
        if (configured)
            return false;
        if (!s_OffSaid)
            Debug.Log(OffText);
        s_OffSaid = true;
        return true;
    }

    void Start()
    {
        current = this;
        Connect(null);
    }

    static Callback<PlayerIOError> ErrorCallback
    {
        get
        {
            if (s_ErrorCallback == null)
                s_ErrorCallback = error => Debug.Log(ConnectFailedText + error);
            return s_ErrorCallback;
        }
    }

    // Calls back once connected (at once when already connected); never after a failed connect,
    // nor while the back end is off.
    public void Connect(Action callback)
    {
        if (m_Client != null)
        {
            if (callback != null)
                callback();
            return;
        }
        if (ReportIfOff())
            return;
        PlayerIO.Connect(PlayerIOSettings.gameId, PlayerIOSettings.connectionId, PlayerIOSettings.userId, null, null,
            client =>
            {
                m_Client = client;
                if (callback != null)
                    callback();
            },
            ErrorCallback);
    }

    // The text the back end holds under the key; the empty text when not connected.
    public string QueryClient(string key)
    {
        return m_Client == null ? "" : m_Client.Settings.GetString(key);
    }
}
