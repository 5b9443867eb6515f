using System;
using System.Collections;
using System.Text;
using OrvelEngine;

// Everything the game does to leave for the outside world: fixed web links, mail links in the
// standard mailto form with escaped fields, and an application link that falls back to its web
// page when no application takes it. Main thread only.
public static class ExternalLinks
{
    public const string MailScheme = "mailto:";
    public const string SubjectField = "?subject=";
    public const string BodyField = "&body=";

    public const string LinkA = "https://www.orvel-games.com/";
    public const string LinkB = "https://www.orvel-games.com/games";
    public const string LinkC = "https://www.orvel-games.com/news";
    public const string LinkDLite = "https://www.orvel-games.com/bagtheshopping/full";
    public const string LinkD = "https://www.orvel-games.com/bagtheshopping";
    public const string LinkE = "https://www.orvel-games.com/privacy";
    public const string LinkF = "https://www.orvel-games.com/terms";
    public const string AppLink = "orvelgames://profile";
    public const string AppWebLink = "https://www.orvel-games.com/profile";

    // How long the application link has to send the game to the background, in real seconds:
    // the wait must also pass while the game is paused.
    public const float FallbackDelay = 1.0f;

    // Escape codes (column 0) and the characters they stand for (column 1). '%' comes first so
    // that codes written by later rows are not escaped again; the no-break space of rows 31 to 33
    // takes the six-character code of row 31, which is applied first.
    public static readonly string[,] escapeTable =
    {
        { "%25", "%" }, { "%20", " " }, { "%3C", "<" }, { "%3E", ">" }, { "%23", "#" }, { "%7B", "{" },
        { "%7D", "}" }, { "%7C", "|" }, { "%5C", "\\" }, { "%5E", "^" }, { "%7E", "~" }, { "%5B", "[" },
        { "%5D", "]" }, { "%60", "`" }, { "%3B", ";" }, { "%2F", "/" }, { "%3F", "?" }, { "%3A", ":" },
        { "%40", "@" }, { "%3D", "=" }, { "%26", "&" }, { "%24", "$" }, { "%2B", "+" }, { "%2C", "," },
        { "%22", "\"" }, { "%27", "'" }, { "%7C", "\u00A6" }, { "%21", "!" }, { "%2A", "*" }, { "%28", "(" },
        { "%29", ")" }, { "%C2%A0", "\u00A0" }, { "%A0", "\u00A0" }, { "%20", "\u00A0" },
    };

    public static bool appWasPaused;

    // Where links go; tests replace it to see them.
    public static Action<string> opener = Application.OpenURL;

    public static void Open(string url)
    {
        opener(url);
    }

    public static void OpenMail(string address, string subject, string body)
    {
        Open(MailScheme + (address ?? "") + SubjectField + EscapeForMail(subject) + BodyField + EscapeForMail(body));
    }

    // Form-style escaping writes '+' for a space; a mail program wants the percent code.
    public static string EscapeForMail(string text)
    {
        string escaped = WWW.EscapeURL(text ?? "", Encoding.UTF8);
        return escaped.Replace("+", escapeTable[1, 0]);
    }

    public static void OpenLinkA() { Open(LinkA); }
    public static void OpenLinkB() { Open(LinkB); }
    public static void OpenLinkC() { Open(LinkC); }
    public static void OpenLinkD() { Open(BuildInfo.variant == 1 ? LinkDLite : LinkD); }
    public static void OpenLinkE() { Open(LinkE); }
    public static void OpenLinkF() { Open(LinkF); }

    public static void OpenWithFallback()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
        {
            Debug.LogError("No game flow to wait on; the application link opens without its web fallback");
            Open(AppLink);
            return;
        }
        flow.StartCoroutine(FallbackRoutine());
    }

    public static IEnumerator FallbackRoutine()
    {
        appWasPaused = false;
        Open(AppLink);
        float until = Time.realtimeSinceStartup + FallbackDelay;
        while (Time.realtimeSinceStartup < until)
            yield return null;
        if (!appWasPaused)
            Open(AppWebLink);
    }

    public static void MarkPaused()
    {
        appWasPaused = true;
    }

    public static string EncodeText(string text)
    {
        for (int row = 0; row < escapeTable.GetLength(0); ++row)
            text = text.Replace(escapeTable[row, 1], escapeTable[row, 0]);
        return text;
    }
}
