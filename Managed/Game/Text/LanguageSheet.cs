using System;
using System.Collections.Generic;
using System.Xml.Serialization;
using OrvelEngine;

// One language's sheet: its texts, text styles and localised pictures, read from an XML document
// in the resources. The element names below are the document format. After loading, BuildIndex
// unescapes the texts and indexes texts and styles by their exact keys; the sheet does not change
// afterwards.
[XmlRoot("sheet")]
public class LanguageSheet
{
    [XmlElement("name")] public string sheetName = "";
    [XmlElement("language")] public string languageName = "";
    [XmlElement("font")] public string defaultFont = "";
    [XmlElement("filler")] public string fillerAlphabet = "";
    [XmlArray("texts"), XmlArrayItem("text")] public List<TextEntry> texts = new List<TextEntry>();
    [XmlArray("images"), XmlArrayItem("image")] public List<ImageEntry> images = new List<ImageEntry>();
    [XmlArray("textures"), XmlArrayItem("texture")] public List<TextureEntry> textures = new List<TextureEntry>();
    [XmlArray("styles"), XmlArrayItem("style")] public List<TextStyle> styles = new List<TextStyle>();
    // The indexes are built after loading; they are not part of the document.
    [XmlIgnore] public Dictionary<string, TextEntry> textIndex;
    [XmlIgnore] public Dictionary<string, TextStyle> styleIndex;
    [XmlElement("fillerMode")] public bool fillerMode;
    [XmlElement("randomFiller")] public bool randomFiller;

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
    [XmlElement("key")] public string key = "";
    [XmlElement("value")] public string text = "";
    [XmlElement("flag")] public bool flag;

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
    [XmlElement("name")] public string name = "";
    [XmlElement("font")] public string fontName = "";
    [XmlElement("size")] public float characterSize = 1f;
    [XmlElement("spacing")] public float characterSpacing = 1f;
    [XmlElement("lineSpacing")] public float lineSpacing = 1.1f;
    [XmlElement("wrap")] public bool wordWrap;
    [XmlElement("maxWidth")] public float maxWidth;
    [XmlElement("offsetX")] public float offsetX;
    [XmlElement("offsetY")] public float offsetY;
}

// A localised atlas frame: the material it lies in, its size and its frame geometry.
public class ImageEntry
{
    [XmlElement("name")] public string name = "";
    [XmlElement("alt")] public string altName = "";
    [XmlElement("material")] public string materialName = "";
    [XmlElement("width")] public float width;
    [XmlElement("height")] public float height;
    [XmlElement("uv")] public SheetRect uvRect = new SheetRect();
    [XmlElement("a")] public SheetVector vectorA = new SheetVector();
    [XmlElement("b")] public SheetVector vectorB = new SheetVector();
    [XmlElement("c")] public SheetVector vectorC = new SheetVector();
}

public class TextureEntry
{
    [XmlElement("name")] public string name = "";
    [XmlElement("alt")] public string altName = "";
    [XmlElement("texture")] public string textureName = "";
}

// The sheet's plain forms of a rectangle and a 2D vector (the engine's value types carry
// properties the document has no use for).
public class SheetRect
{
    [XmlAttribute("x")] public float x;
    [XmlAttribute("y")] public float y;
    [XmlAttribute("width")] public float width;
    [XmlAttribute("height")] public float height;

    public Rect ToRect() { return new Rect(x, y, width, height); }
}

public class SheetVector
{
    [XmlAttribute("x")] public float x;
    [XmlAttribute("y")] public float y;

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
