using System;
using System.Collections.Generic;
using OrvelEngine;

// One language's sheet: its texts, text styles and localised pictures, read from an XML document
// in the resources (LanguageSheetReader holds the document format). After loading, BuildIndex
// unescapes the texts and indexes texts and styles by their exact keys; the sheet does not change
// afterwards.
public class LanguageSheet
{
    public string sheetName = "";
    public string languageName = "";
    public string defaultFont = "";
    public string fillerAlphabet = "";
    public List<TextEntry> texts = new List<TextEntry>();
    public List<ImageEntry> images = new List<ImageEntry>();
    public List<TextureEntry> textures = new List<TextureEntry>();
    public List<TextStyle> styles = new List<TextStyle>();
    // The indexes are built after loading; they are not part of the document.
    public Dictionary<string, TextEntry> textIndex;
    public Dictionary<string, TextStyle> styleIndex;
    public bool fillerMode;
    public bool randomFiller;

    public void BuildIndex()
    {
        foreach (TextEntry entry in texts)
            if (entry != null)
                entry.text = TextParserTables.Unescape(entry.text);
        textIndex = new Dictionary<string, TextEntry>(texts.Count);
        foreach (TextEntry entry in texts)
            if (entry != null)
                AddFirst(textIndex, entry.key, entry, "text key");
        styleIndex = new Dictionary<string, TextStyle>(styles.Count);
        foreach (TextStyle style in styles)
            if (style != null)
                AddFirst(styleIndex, style.name, style, "style name");
    }

    // Keys are meant to be unique; a repeated one keeps its first entry, as the text lookup does.
    void AddFirst<T>(Dictionary<string, T> index, string key, T value, string what)
    {
        if (key == null)
        {
            Debug.LogWarning("Language sheet '" + sheetName + "' has an entry without a " + what + "; it is skipped");
            return;
        }
        if (index.ContainsKey(key))
        {
            Debug.LogWarning("Language sheet '" + sheetName + "' repeats the " + what + " '" + key + "'; the first one is kept");
            return;
        }
        index.Add(key, value);
    }
}

// A key and its text. The same record describes a language in the language list: key = the
// sheet's resource name, text = the language name, flag = the default language.
public class TextEntry
{
    public string key = "";
    public string text = "";
    public bool flag;

    public TextEntry() { }

    public TextEntry(string key, string text, bool flag)
    {
        this.key = key;
        this.text = text;
        this.flag = flag;
    }
}

public class TextStyle
{
    public string name = "";
    public string fontName = "";
    public float characterSize = 1f;
    public float characterSpacing = 1f;
    public float lineSpacing = 1.1f;
    public bool wordWrap;
    public float maxWidth;
    public float offsetX;
    public float offsetY;
}

// A localised atlas frame: the material it lies in, its size and its frame geometry.
public class ImageEntry
{
    public string name = "";
    public string altName = "";
    public string materialName = "";
    public float width;
    public float height;
    public SheetRect uvRect = new SheetRect();
    public SheetVector vectorA = new SheetVector();
    public SheetVector vectorB = new SheetVector();
    public SheetVector vectorC = new SheetVector();
}

public class TextureEntry
{
    public string name = "";
    public string altName = "";
    public string textureName = "";
}

// The sheet's plain forms of a rectangle and a 2D vector (the engine's value types carry
// properties the document has no use for).
public class SheetRect
{
    public float x;
    public float y;
    public float width;
    public float height;

    public Rect ToRect() { return new Rect(x, y, width, height); }
}

public class SheetVector
{
    public float x;
    public float y;

    public Vector2 ToVector() { return new Vector2(x, y); }
}

// The escape sequences of sheet texts, applied row after row over the whole text.
public static class TextParserTables
{
    public const string LineBreak = "\n";

    public static readonly string[,] escapeTable =
    {
        { "[br]", LineBreak },
        { "\\n", LineBreak },
        { "~", " " },
    };

    public static string Unescape(string text)
    {
        if (string.IsNullOrEmpty(text))
            return text ?? "";
        for (int row = 0; row < escapeTable.GetLength(0); ++row)
            text = text.Replace(escapeTable[row, 0], escapeTable[row, 1]);
        return text;
    }
}
