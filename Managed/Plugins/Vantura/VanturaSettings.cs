using System;
using System.Collections.Generic;
using System.IO;
using JsonMapping;
using OrvelEngine;

// The client's settings: the four base addresses, the hosts a push notification may send the
// player to, and whether messaging frames may send messages to game objects (off unless set).
// Read once, on first use, from the services-settings file in the data folder:
//
//   { "vantura": { "eventsTest": "...", "eventsProduction": "...",
//                  "messagingTest": "...", "messagingProduction": "...",
//                  "pushClickHosts": [ "host", ... ], "frameActionsAllowed": false } }
//
// Every entry is optional; a missing file leaves everything empty (reports are then dropped). An
// empty host list means the hosts of the base addresses. Tests set the values directly.
public static class VanturaSettings
{
    static bool s_Loaded;
    static string s_EventsTest = "";
    static string s_EventsProduction = "";
    static string s_MessagingTest = "";
    static string s_MessagingProduction = "";
    static List<string> s_PushClickHosts = new List<string>();
    static bool s_FrameActionsAllowed;
    static bool s_MissingBaseReported;
    static string s_FilePath;

    public static string EventsTestBase { get { Load(); return s_EventsTest; } set { s_Loaded = true; s_EventsTest = value ?? ""; } }
    public static string EventsProductionBase { get { Load(); return s_EventsProduction; } set { s_Loaded = true; s_EventsProduction = value ?? ""; } }
    public static string MessagingTestBase { get { Load(); return s_MessagingTest; } set { s_Loaded = true; s_MessagingTest = value ?? ""; } }
    public static string MessagingProductionBase { get { Load(); return s_MessagingProduction; } set { s_Loaded = true; s_MessagingProduction = value ?? ""; } }

    // The explicit list; empty means the base addresses' hosts.
    public static List<string> PushClickHosts
    {
        get { Load(); return s_PushClickHosts; }
        set { s_Loaded = true; s_PushClickHosts = value ?? new List<string>(); }
    }

    // Whether a messaging frame's click may send its message to a game object; new frames take it.
    public static bool FrameActionsAllowed
    {
        get { Load(); return s_FrameActionsAllowed; }
        set { s_Loaded = true; s_FrameActionsAllowed = value; }
    }

    // The settings file; by default the one in the data folder.
    public static string FilePath
    {
        get { return s_FilePath ?? Path.Combine(Application.dataPath, VanturaTexts.SettingsFileName); }
        set { s_FilePath = value; }
    }

    public static string EventBase(bool testServer)
    {
        return testServer ? EventsTestBase : EventsProductionBase;
    }

    public static string MessagingBase(bool testServer)
    {
        return testServer ? MessagingTestBase : MessagingProductionBase;
    }

    // Whether a push notification may send the player's identifiers to `host`.
    public static bool IsAllowedPushHost(string host)
    {
        if (string.IsNullOrEmpty(host))
            return false;
        List<string> hosts = new List<string>(PushClickHosts);
        if (hosts.Count == 0)
        {
            foreach (string address in new[] { EventsTestBase, EventsProductionBase, MessagingTestBase, MessagingProductionBase })
            {
                Uri uri;
                if (Uri.TryCreate(address, UriKind.Absolute, out uri))
                    hosts.Add(uri.Host);
            }
        }
        foreach (string allowed in hosts)
            if (string.Equals(allowed, host, StringComparison.OrdinalIgnoreCase))
                return true;
        return false;
    }

    // True the first time a report finds its base address empty (it is dropped, and said once a run).
    internal static bool FirstMissingBase()
    {
        if (s_MissingBaseReported)
            return false;
        s_MissingBaseReported = true;
        return true;
    }

    // Back to the state before the first read: the next use reads the file again.
    public static void Reload()
    {
        s_Loaded = false;
        s_MissingBaseReported = false;
        s_EventsTest = s_EventsProduction = s_MessagingTest = s_MessagingProduction = "";
        s_PushClickHosts = new List<string>();
        s_FrameActionsAllowed = false;
    }

    static void Load()
    {
        if (s_Loaded)
            return;
        s_Loaded = true;
        try
        {
            string path = FilePath;
            if (File.Exists(path))
                Apply(JsonObjectMapper.ToObject(File.ReadAllText(path)));
        }
        catch (Exception e)
        {
            VanturaLog.Write(VanturaLog.Error, VanturaTexts.SettingsUnreadable, e.Message);
        }
    }

    // Takes the section's values; anything of the wrong kind fails the whole file.
    public static void Apply(JsonData root)
    {
        if (root == null || !root.IsObject || !root.Keys.Contains(VanturaTexts.SettingsSection))
            return;
        JsonData section = root[VanturaTexts.SettingsSection];
        string eventsTest = Text(section, "eventsTest");
        string eventsProduction = Text(section, "eventsProduction");
        string messagingTest = Text(section, "messagingTest");
        string messagingProduction = Text(section, "messagingProduction");
        List<string> hosts = new List<string>();
        if (section.Keys.Contains("pushClickHosts") && section["pushClickHosts"] != null)
        {
            JsonData list = section["pushClickHosts"];
            for (int i = 0; i < list.Count; ++i)
                hosts.Add(list[i].GetString());
        }
        bool actionsAllowed = section.Keys.Contains("frameActionsAllowed") && section["frameActionsAllowed"] != null
            && section["frameActionsAllowed"].GetBoolean();
        s_EventsTest = eventsTest;
        s_EventsProduction = eventsProduction;
        s_MessagingTest = messagingTest;
        s_MessagingProduction = messagingProduction;
        s_PushClickHosts = hosts;
        s_FrameActionsAllowed = actionsAllowed;
    }

    static string Text(JsonData section, string key)
    {
        if (!section.Keys.Contains(key) || section[key] == null)
            return "";
        return section[key].GetString();
    }
}
