using System.Collections.Generic;
using OrvelEngine;

// Start-up of the text table: its configuration, then the language list, a text resource with
// one language per line as "sheet resource;language name;marker", the marker "main" flagging the
// default language. Empty lines and empty fields are skipped; a line with fewer than three
// fields is skipped with a warning naming it.
public static class TextConfigLoader
{
    public const string LanguageListPath = GameNames.LanguageListPath;
    public const char LineSeparator = '\n';
    public const char FieldSeparator = ';';
    public const string DefaultMarker = "main";

    public static void Load()
    {
        TextTable.LoadConfig();
        ParseLanguages();
    }

    // A missing list gives no languages, which the table reports when it chooses one.
    public static void ParseLanguages()
    {
        ParseLanguages(LanguageListPath);
    }

    public static void ParseLanguages(string listPath)
    {
        TextAsset list = Resources.Load(listPath, typeof(TextAsset)) as TextAsset;
        TextTable.SetDescriptors(Parse(list != null ? list.text : null));
    }

    public static TextEntry[] Parse(string text)
    {
        List<TextEntry> entries = new List<TextEntry>();
        if (string.IsNullOrEmpty(text))
            return entries.ToArray();
        string[] lines = text.Split(LineSeparator);
        for (int number = 1; number <= lines.Length; ++number)
        {
            // A list saved with CR LF line ends reads the same.
            string line = lines[number - 1].TrimEnd('\r');
            if (line.Length == 0)
                continue;
            string[] fields = line.Split(new char[] { FieldSeparator }, System.StringSplitOptions.RemoveEmptyEntries);
            if (fields.Length < 3)
            {
                Debug.LogWarning("Language list line " + number + " has " + fields.Length + " of its three fields; it is skipped");
                continue;
            }
            entries.Add(new TextEntry(fields[0], fields[1], fields[2] == DefaultMarker));
        }
        return entries.ToArray();
    }
}
