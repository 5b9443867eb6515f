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
    public const string SupportAddress = "support@orvel-games.com";
    public const string AppLink = "orvelgames://profile";
    public const string AppWebLink = "https://www.orvel-games.com/profile";

    // The share message's links, numbered as the flavour table picks them.
    public static readonly string[] ShareLinks =
    {
        "",
        "https://www.orvel-games.com/bagtheshopping/lite",
        "https://www.orvel-games.com/bagtheshopping/deluxe",
        "https://www.orvel-games.com/bagtheshopping/preview",
        "https://www.orvel-games.com/bagtheshopping",
        "https://www.orvel-games.com/bagtheshopping/deluxe/store",
        "https://www.orvel-games.com/bagtheshopping/store",
        "https://www.orvel-games.com/bagtheshopping/deluxe/tablet",
        "https://www.orvel-games.com/bagtheshopping/tablet",
        "https://www.orvel-games.com/bagtheshopping/console",
        "https://www.orvel-games.com/bagtheshopping/desktop",
        "https://www.orvel-games.com/",
    };
    public const string ShareAppendixA1 = "\n\nP.S.";
    public const string ShareAppendixA2 = " Also on the web: https://www.orvel-games.com/bagtheshopping/web-edition";
    public const string ShareAppendixB = "\n\nAlso on tablets: https://www.orvel-games.com/bagtheshopping/tablet-store";

    // Text keys and their placeholders.
    public const string FeedbackSubjectKey = "mail_feedback_subject";
    public const string FeedbackTextKey = "mail_feedback_text";
    public const string BuildIntroKey = "mail_build_intro";
    public const string ProblemTextKey = "mail_problem_text";
    public const string ShareSubjectKey = "mail_share_subject";
    public const string ShareTextAKey = "mail_share_text_a";
    public const string ShareTextBKey = "mail_share_text_b";
    public const string DetailPlaceholder = "[detail]";
    public const string LinkPlaceholder = "[link]";
    public const string SecondLinkPlaceholder = "[link2]";
    public const string BuildSeparator = "\n\n ";
    public const string MailClosing = "\n";
    // Removed from a problem detail before it goes into the mail.
    public const char DetailStrippedCharacter = '_';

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

    public static void SendFeedback()
    {
        OpenMail(SupportAddress, TextTable.GetText(FeedbackSubjectKey), BuildMailBody(TextTable.GetText(FeedbackTextKey)));
    }

    public static void ReportProblem(string detail)
    {
        string prepared = (detail ?? "").Replace(DetailStrippedCharacter.ToString(), "").ToLowerInvariant();
        string text = TextTable.GetText(ProblemTextKey).Replace(DetailPlaceholder, prepared);
        OpenMail(SupportAddress, TextTable.GetText(FeedbackSubjectKey), BuildMailBody(text));
    }

    public static void ShareByMail()
    {
        OpenMail("", TextTable.GetText(ShareSubjectKey), ShareBody(BuildInfo.storeKind, BuildInfo.variant, BuildInfo.edition,
            TextTable.GetText(ShareTextAKey), TextTable.GetText(ShareTextBKey)));
    }

    static string BuildMailBody(string first)
    {
        return first + TextTable.GetText(BuildIntroKey) + BuildSeparator + BuildInfo.Describe() + MailClosing;
    }

    // The recommendation message for a build flavour, from the two share texts.
    public static string ShareBody(int storeKind, int variant, int edition, string textA, string textB)
    {
        int first = variant == 1 ? 1 : edition == 3 ? 2 : storeKind == 0 ? 3 : 4;
        int second = edition == 3 ? 5 : 6;
        if (storeKind == 5)
            second = edition == 3 ? 7 : 8;
        else if (storeKind == 7)
            second = 9;
        else if (storeKind == 15)
            second = 10;
        string body;
        if (storeKind == 0 || storeKind == 1)
            body = (textA ?? "").Replace(LinkPlaceholder, ShareLinks[first]).Replace(SecondLinkPlaceholder, ShareLinks[11]);
        else
            body = (textB ?? "").Replace(LinkPlaceholder, ShareLinks[first]).Replace(SecondLinkPlaceholder, ShareLinks[second]);
        if (storeKind == 4)
            body += ShareAppendixA1 + ShareAppendixA2;
        else if (storeKind == 10)
            body += ShareAppendixB;
        return body;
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
