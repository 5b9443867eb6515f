using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// The client's log: a time prefix from the client clock, then the message. Written only while the
// session's logging flag is set (or while there is no session). Secrets the client knows of (the
// push device token) are masked in every line, whichever message carries them, so no caller has to
// remember to. Main thread only.
public static class VanturaLog
{
    public const int Error = 0;
    public const int Silent = 1;
    public const int Warning = 2;
    public const int Information = 3;
    public const int Failure = 4;

    static readonly List<string> s_Secrets = new List<string>();

    // A text that must never appear in a log line; it is shown by its first characters only.
    public static void AddSecret(string secret)
    {
        if (string.IsNullOrEmpty(secret) || s_Secrets.Contains(secret))
            return;
        s_Secrets.Add(secret);
    }

    public static string Mask(string secret)
    {
        if (secret == null)
            return "null";
        string start = secret.Length > 4 ? secret.Substring(0, 4) : "";
        return string.Format(CultureInfo.InvariantCulture, VanturaTexts.MaskedToken, start, secret.Length);
    }

    public static bool Enabled
    {
        get
        {
            VanturaSession session = VanturaSession.Instance;
            return session == null || session.loggingEnabled;
        }
    }

    public static void Write(int level, string format, params object[] args)
    {
        if (level == Silent || !Enabled)
            return;
        string message = args == null || args.Length == 0 ? format : string.Format(CultureInfo.InvariantCulture, format, args);
        string line = string.Format(CultureInfo.InvariantCulture, VanturaTexts.LogPrefixFormat, VanturaClock.LocalNow) + Clean(message);
        if (level == Warning)
            Debug.LogWarning(line);
        else if (level == Information)
            Debug.Log(line);
        else
            Debug.LogError(line);
    }

    public static string Clean(string message)
    {
        foreach (string secret in s_Secrets)
        {
            message = message.Replace(secret, Mask(secret));
            string escaped = Uri.EscapeDataString(secret);
            if (escaped != secret)
                message = message.Replace(escaped, Mask(secret));
        }
        return message;
    }
}
