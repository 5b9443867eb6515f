using System.Collections.Generic;
using System.Text;
using OrvelEngine;

// One glyph of a bitmap font: where it lies in the font's texture and how far the pen moves after it.
public class BitmapChar
{
    // Kerning in pixels keyed by the character before this glyph: scaled by the font's scale, and
    // as read. Both stay absent until the glyph receives its first pair.
    public Dictionary<char, float> kerning;
    public Dictionary<char, float> kerningRaw;
    public int id;
    // Texture coordinates, 0 to 1, origin at the texture's bottom-left corner.
    public Rect uvRect;
    public float xOffset;
    // The value read, negated: it counts upwards.
    public float yOffset;
    public float xAdvance;

    public float GetKerning(char previous)
    {
        float amount;
        if (kerning == null || !kerning.TryGetValue(previous, out amount))
            return 0f;
        return amount;
    }
}

// The glyph table of a bitmap-font definition (the line layout of the common text format for such
// fonts: "info", "common", "chars", "char", "kernings", "kerning" lines of key=value pairs).
//
// The font is parsed once, by its constructor, and never reloaded; only the line height may change
// later. The parse is one function of the definition's text, so a font can be made from a string as
// well as from a text asset. A definition is asset data: every fault in it is a logged error (a
// warning for a glyph clamped to its texture) and the fields read so far stay usable; nothing throws.
// Main thread only, like every script of the kit; nothing is locked.
public class BitmapFont
{
    const string HeaderKeyword = "info";
    const string CommonKeyword = "common";
    const string CountKeyword = "chars";
    const string CharKeyword = "char";
    const string KerningCountKeyword = "kernings";
    const string KerningKeyword = "kerning";
    // The largest declared character count: the glyph array is allocated from it.
    public const int MaxCharCount = 65536;

    protected TextAsset fontDefinition;
    protected Dictionary<char, int> charIndex = new Dictionary<char, int>();
    protected BitmapChar[] chars;
    protected string face;
    protected int lineHeight;
    protected int baseHeight;
    protected int textureWidth;
    protected int textureHeight;
    protected int pixelSize;
    protected float scale = 1f;
    protected int kerningCount;

    // Where the current load's messages say the definition came from.
    string m_SourceName = "a definition text";
    bool m_ClampWarned;

    public BitmapFont(TextAsset definition)
    {
        if (definition == null)
            return;
        fontDefinition = definition;
        m_SourceName = "font definition '" + definition.name + "'";
        string definitionText = definition.text;
        if (definitionText != null)
            Load(definitionText);
    }

    // A font read from the text of a definition, with no asset behind it.
    public BitmapFont(string definitionText)
    {
        if (definitionText != null)
            Load(definitionText);
    }

    public TextAsset FontDefinition { get { return fontDefinition; } }
    public int LineHeight { get { return lineHeight; } set { lineHeight = value; } }
    public int BaseHeight { get { return baseHeight; } }
    public int PixelSize { get { return pixelSize; } }
    public float Scale { get { return scale; } }
    public string Face { get { return face; } }
    public int TextureWidth { get { return textureWidth; } }
    public int TextureHeight { get { return textureHeight; } }
    public int KerningCount { get { return kerningCount; } }
    // The glyph records in definition order; null when the definition made no glyph array.
    public BitmapChar[] Chars { get { return chars; } }

    public BitmapChar GetChar(char c)
    {
        int slot;
        return charIndex.TryGetValue(c, out slot) ? chars[slot] : null;
    }

    public bool ContainsChar(char c) { return charIndex.ContainsKey(c); }

    public float GetAdvance(char c)
    {
        BitmapChar g = GetChar(c);
        return g != null ? g.xAdvance : 0f;
    }

    // The advance of c after previous, kerning included; no spacing factor.
    public float GetAdvance(char previous, char c)
    {
        BitmapChar g = GetChar(c);
        return g != null ? g.xAdvance + g.GetKerning(previous) : 0f;
    }

    public float GetWidth(string text) { return GetWidth(text, 1f); }

    public float GetWidth(string text, float spacing)
    {
        if (string.IsNullOrEmpty(text))
            return 0f;
        return Measure(text, null, 0, text.Length - 1, spacing);
    }

    public float GetWidth(string text, int first, int last) { return GetWidth(text, first, last, 1f); }

    public float GetWidth(string text, int first, int last, float spacing)
    {
        return text == null ? 0f : MeasureRange(text, null, text.Length, first, last, spacing);
    }

    public float GetWidth(StringBuilder text, int first, int last) { return GetWidth(text, first, last, 1f); }

    public float GetWidth(StringBuilder text, int first, int last, float spacing)
    {
        return text == null ? 0f : MeasureRange(null, text, text.Length, first, last, spacing);
    }

    float MeasureRange(string s, StringBuilder b, int length, int first, int last, float spacing)
    {
        if (first < 0)
            first = 0;
        if (first >= length || last < first)
            return 0f;
        if (last > length - 1)
            last = length - 1;
        return Measure(s, b, first, last, spacing);
    }

    // The first character counts with its glyph's pixel width, each later one with its advance and
    // its kerning after the character before it (looked up whether that one has a glyph or not).
    float Measure(string s, StringBuilder b, int first, int last, float spacing)
    {
        BitmapChar g = GetChar(s != null ? s[first] : b[first]);
        float width = g != null ? g.uvRect.width * textureWidth : 0f;
        char previous = s != null ? s[first] : b[first];
        for (int i = first + 1; i <= last; ++i)
        {
            char c = s != null ? s[i] : b[i];
            g = GetChar(c);
            if (g != null)
                width += (g.xAdvance + g.GetKerning(previous)) * spacing;
            previous = c;
        }
        return width;
    }

    // The text without the characters this font cannot draw; line feeds, tabs and the characters of
    // colour codes stay whether the font has them or not.
    public string RemoveUnsupportedChars(string text)
    {
        if (text == null)
            return null;
        StringBuilder kept = new StringBuilder(text.Length);
        foreach (char c in text)
        {
            if (charIndex.ContainsKey(c) || c == '\n' || c == '\t' || c == '#' || c == '[' || c == ']' ||
                c == '(' || c == ')' || c == ',')
                kept.Append(c);
        }
        return kept.ToString();
    }

    // Loading ---------------------------------------------------------------------------------

    void Load(string definition)
    {
        string[] lines = definition.Split('\n');
        ReadLines(lines);
        ApplyScale();
    }

    void ReadLines(string[] lines)
    {
        bool found;
        int next = FindLine(lines, 0, HeaderKeyword, ReadHeader, out found);
        if (next < 0)
            return;
        next = FindLine(lines, next, CommonKeyword, ReadCommon, out found);
        if (next < 0)
            return;
        if (!found)
        {
            LogError("has no '" + CommonKeyword + "' line; no glyphs are read");
            return;
        }
        next = FindLine(lines, next, CountKeyword, ReadCharCount, out found);
        if (next < 0 || chars == null)
            return;
        if (textureWidth <= 0 || textureHeight <= 0)
        {
            // Every texture coordinate divides by the texture size.
            LogError("declares a texture of " + textureWidth + " x " + textureHeight + " pixels; no glyphs are read");
            chars = null;
            return;
        }

        int line = next;
        int lastExamined = next;
        for (int slot = 0; line < lines.Length && slot < chars.Length; ++slot, ++line)
        {
            lastExamined = line;
            int verdict = ReadChar(lines[line], slot);
            if (verdict < 0)
                return;
            if (verdict == 0)
                break;
        }

        next = FindLine(lines, lastExamined, KerningCountKeyword, ReadKerningCount, out found);
        if (next < 0)
            return;
        int accepted = 0;
        for (line = next; line < lines.Length && accepted < kerningCount; ++line)
        {
            int verdict = ReadKerning(lines[line]);
            if (verdict < 0)
                return;
            accepted += verdict;
        }
    }

    void ApplyScale()
    {
        if (scale == 0f || chars == null)
            return;
        foreach (BitmapChar g in chars)
        {
            if (g == null)
                continue;
            g.xAdvance *= scale;
            if (g.kerningRaw == null)
                continue;
            foreach (KeyValuePair<char, float> pair in g.kerningRaw)
                g.kerning[pair.Key] = pair.Value * scale;
        }
    }

    // A handler answers false when the load must stop.
    delegate bool LineHandler(string line);

    // Passes the first non-empty trimmed line from start on that begins with the keyword to the
    // handler; the index after it, the line count when none matches, -1 when the handler stopped the load.
    static int FindLine(string[] lines, int start, string keyword, LineHandler handler, out bool found)
    {
        for (int i = start; i < lines.Length; ++i)
        {
            string trimmed = lines[i].Trim();
            if (trimmed.Length == 0 || !trimmed.StartsWith(keyword, System.StringComparison.Ordinal))
                continue;
            found = true;
            return handler(trimmed) ? i + 1 : -1;
        }
        found = false;
        return lines.Length;
    }

    // The tokens of a line split at every blank and '=' (empty tokens kept), and a cursor that finds
    // each key from the one before it: keys come in their listed order, others in between are passed
    // over. Tokens are ranges of the line, kept in arrays the font reuses, so reading allocates nothing.
    sealed class KeyReader
    {
        string m_Line;
        int[] m_Starts = new int[16];
        int[] m_Ends = new int[16];
        int m_Count;
        int m_From;

        public string Line { get { return m_Line; } }

        public void Reset(string line)
        {
            m_Line = line;
            m_Count = 0;
            m_From = 1;
            int start = 0;
            for (int i = 0; i <= line.Length; ++i)
            {
                if (i < line.Length && line[i] != ' ' && line[i] != '=')
                    continue;
                if (m_Count == m_Starts.Length)
                {
                    System.Array.Resize(ref m_Starts, m_Count * 2);
                    System.Array.Resize(ref m_Ends, m_Count * 2);
                }
                m_Starts[m_Count] = start;
                m_Ends[m_Count] = i;
                ++m_Count;
                start = i + 1;
            }
        }

        // The index of the token after the key (the token count when the key ends the line); -1 when
        // the key is absent (the cursor stays).
        public int Find(string key)
        {
            for (int i = m_From; i < m_Count; ++i)
            {
                int start = m_Starts[i], end = m_Ends[i];
                while (start < end && char.IsWhiteSpace(m_Line[start]))
                    ++start;
                while (end > start && char.IsWhiteSpace(m_Line[end - 1]))
                    --end;
                if (end - start != key.Length || string.CompareOrdinal(m_Line, start, key, 0, key.Length) != 0)
                    continue;
                m_From = i;
                return i + 1;
            }
            return -1;
        }

        public int Start(int token) { return token < m_Count ? m_Starts[token] : m_Line.Length; }
        public int End(int token) { return token < m_Count ? m_Ends[token] : m_Line.Length; }
        public string Text(int token) { return m_Line.Substring(Start(token), End(token) - Start(token)); }
    }

    readonly KeyReader m_Keys = new KeyReader();

    int Required(string key)
    {
        int token = m_Keys.Find(key);
        if (token < 0)
            LogError("has no '" + key + "' on the line \"" + m_Keys.Line.Trim() + "\"");
        return token;
    }

    bool RequiredInt(string key, out int value)
    {
        value = 0;
        int token = Required(key);
        if (token < 0)
            return false;
        if (TextNumbers.TryParseInt(m_Keys.Line, m_Keys.Start(token), m_Keys.End(token), out value))
            return true;
        LogError("has '" + key + "' = \"" + m_Keys.Text(token) + "\", which is not an integer");
        return false;
    }

    bool RequiredFloat(string key, out float value)
    {
        value = 0f;
        int token = Required(key);
        if (token < 0)
            return false;
        if (TextNumbers.TryParseFloat(m_Keys.Line, m_Keys.Start(token), m_Keys.End(token), out value))
            return true;
        LogError("has '" + key + "' = \"" + m_Keys.Text(token) + "\", which is not a number");
        return false;
    }

    bool ReadHeader(string line)
    {
        m_Keys.Reset(line);
        int size;
        int faceToken = Required("face");
        if (faceToken < 0)
            return false;
        face = m_Keys.Text(faceToken).Trim('"');
        if (!RequiredInt("size", out size))
            return false;
        pixelSize = System.Math.Abs(size);
        int scaleToken = m_Keys.Find("scale");
        if (scaleToken < 0)
            return true;
        float s;
        if (!TextNumbers.TryParseFloat(line, m_Keys.Start(scaleToken), m_Keys.End(scaleToken), out s))
        {
            LogError("has 'scale' = \"" + m_Keys.Text(scaleToken) + "\", which is not a number");
            return false;
        }
        scale = System.Math.Abs(s);
        return true;
    }

    bool ReadCommon(string line)
    {
        m_Keys.Reset(line);
        int pages;
        if (!RequiredInt("lineHeight", out lineHeight) || !RequiredInt("base", out baseHeight) ||
            !RequiredInt("scaleW", out textureWidth) || !RequiredInt("scaleH", out textureHeight) ||
            !RequiredInt("pages", out pages))
            return false;
        if (pages >= 2)
            Debug.LogError("Bitmap font '" + face + "' declares " + pages + " texture pages; every glyph is read from the first");
        return true;
    }

    // The integer after the line's first '=' (up to the next one).
    bool ReadCount(string line, out int count)
    {
        count = 0;
        int equals = line.IndexOf('=');
        if (equals < 0)
        {
            LogError("has a count line without a value: \"" + line + "\"");
            return false;
        }
        int end = line.IndexOf('=', equals + 1);
        if (end < 0)
            end = line.Length;
        if (TextNumbers.TryParseInt(line, equals + 1, end, out count))
            return true;
        LogError("has the count \"" + line.Substring(equals + 1, end - equals - 1) + "\", which is not an integer");
        return false;
    }

    bool ReadCharCount(string line)
    {
        int count;
        if (!ReadCount(line, out count))
            return false;
        if (count < 0 || count > MaxCharCount)
        {
            LogError("declares " + count + " characters, outside 0 to " + MaxCharCount + "; no glyphs are read");
            return false;
        }
        chars = new BitmapChar[count + 1];
        return true;
    }

    bool ReadKerningCount(string line)
    {
        return ReadCount(line, out kerningCount);
    }

    static bool IsCharCode(int code) { return code >= 0 && code <= char.MaxValue; }

    // 1 accepted, 0 refused (the block ends), -1 the load stops.
    int ReadChar(string line, int slot)
    {
        if (!line.StartsWith(CharKeyword, System.StringComparison.Ordinal))
            return 0;
        m_Keys.Reset(line);
        int code, advance;
        float x, y, w, h, xOffset, yOffset;
        if (!RequiredInt("id", out code) || !RequiredFloat("x", out x) || !RequiredFloat("y", out y) ||
            !RequiredFloat("width", out w) || !RequiredFloat("height", out h) || !RequiredFloat("xoffset", out xOffset) ||
            !RequiredFloat("yoffset", out yOffset) || !RequiredInt("xadvance", out advance))
            return -1;
        if (!IsCharCode(code))
        {
            LogError("has a glyph for the code " + code + ", outside 0 to 65535");
            return -1;
        }
        ClampToTexture(code, ref x, ref y, ref w, ref h);

        BitmapChar g = new BitmapChar();
        g.id = code;
        g.xOffset = xOffset;
        g.yOffset = -yOffset;
        g.xAdvance = advance;
        float W = textureWidth, H = textureHeight;
        float left = x / W, top = 1f - y / H;
        g.uvRect.x = left;
        g.uvRect.y = top - h / H;
        g.uvRect.width = (left + w / W) - left;
        g.uvRect.height = top - g.uvRect.y;
        chars[slot] = g;
        charIndex[(char)code] = slot;
        return 1;
    }

    // A negative size or a rectangle outside the texture keeps its advance and is clamped to the
    // texture; one warning per font.
    void ClampToTexture(int code, ref float x, ref float y, ref float w, ref float h)
    {
        float cx = Mathf.Clamp(x, 0f, textureWidth), cy = Mathf.Clamp(y, 0f, textureHeight);
        float cw = Mathf.Clamp(w, 0f, textureWidth - cx), ch = Mathf.Clamp(h, 0f, textureHeight - cy);
        if (cx == x && cy == y && cw == w && ch == h)
            return;
        if (!m_ClampWarned)
        {
            m_ClampWarned = true;
            Debug.LogWarning("The " + m_SourceName + " places the glyph " + code + " outside its " + textureWidth + " x " +
                             textureHeight + " texture; it is clamped to the texture");
        }
        x = cx;
        y = cy;
        w = cw;
        h = ch;
    }

    // 1 accepted (also a pair for a glyph the font lacks), 0 refused, -1 the load stops.
    int ReadKerning(string line)
    {
        if (!line.StartsWith(KerningKeyword, System.StringComparison.Ordinal))
            return 0;
        m_Keys.Reset(line);
        int first, second, amount;
        if (!RequiredInt("first", out first) || !RequiredInt("second", out second) || !RequiredInt("amount", out amount))
            return -1;
        if (!IsCharCode(first) || !IsCharCode(second))
        {
            LogError("has a kerning pair for a code outside 0 to 65535");
            return -1;
        }
        BitmapChar g = GetChar((char)second);
        if (g == null)
            return 1;
        if (g.kerning == null)
        {
            g.kerning = new Dictionary<char, float>();
            g.kerningRaw = new Dictionary<char, float>();
        }
        g.kerning[(char)first] = amount;
        g.kerningRaw[(char)first] = amount;
        return 1;
    }

    void LogError(string what)
    {
        Debug.LogError("The " + m_SourceName + " " + what);
    }
}

// One parsed font per definition asset, shared by every text that uses it. A game uses a handful of
// fonts, so a linear search over an array grown by one is enough; the fonts live for the process.
public static class BitmapFontStore
{
    static BitmapFont[] fonts = new BitmapFont[0];

    public static BitmapFont GetFont(TextAsset definition)
    {
        if (definition == null)
            return null;
        for (int i = 0; i < fonts.Length; ++i)
        {
            if (fonts[i].FontDefinition != definition)
                continue;
            // Outside play mode the definition may have been edited.
            if (!Application.isPlaying)
                fonts[i] = new BitmapFont(definition);
            return fonts[i];
        }
        BitmapFont font = new BitmapFont(definition);
        BitmapFont[] grown = new BitmapFont[fonts.Length + 1];
        fonts.CopyTo(grown, 0);
        grown[fonts.Length] = font;
        fonts = grown;
        return font;
    }
}
