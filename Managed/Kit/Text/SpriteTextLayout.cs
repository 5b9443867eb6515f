using System.Collections.Generic;
using System.Globalization;
using System.Text;
using OrvelEngine;

// The text turned into what is drawn. From the text come two strings: the plain text (colour codes
// removed) and the display string (one quad per character: codes removed, line feeds inserted by word
// wrap, every character masked in password mode, the truncation marker of a single line), with one
// colour per display character and a record of every line break the wrap added, so that caret
// positions in the plain text (what a text field edits) and in the display string map onto each other.
//
// Colour codes: "RGBA(r,g,b,a)" with four decimal components (1 is full), and "[#RRGGBB]" or
// "[#RRGGBBAA]" in hexadecimal; both are multiplied by the text's colour. The openers are capitals
// because the text is converted to capitals before it is read.
//
// The buffers, lists and colour array stay on the component and are reused, so a preparation
// allocates only its two result strings; the colour array only grows.
public partial class SpriteText
{
    // Where word wrap broke a line: the plain-text position of the character at the break, and how
    // many characters the display gained there (0: a blank became the line feed; 1: a line feed was
    // inserted before the character).
    public struct NewlineInsertInfo
    {
        public int index;
        public int count;

        public NewlineInsertInfo(int index, int count)
        {
            this.index = index;
            this.count = count;
        }
    }

    public const string ComponentColorOpener = "RGBA(";
    public const string HexColorOpener = "[#";
    public const string TruncationMarker = "...";

    protected StringBuilder plainBuilder = new StringBuilder();
    protected StringBuilder displayBuilder = new StringBuilder();
    protected List<int> tagPositions = new List<int>();
    protected List<int> colorPositions = new List<int>();
    protected List<Color> tagColors = new List<Color>();
    protected List<NewlineInsertInfo> newlineInserts = new List<NewlineInsertInfo>();
    protected Color[] charColors = new Color[0];

    // The wrap's state during one preparation: the line width, what is left of the current line,
    // and the last white-space character (its display, text and plain positions; -1 when none yet).
    float m_LineWidth;
    float m_Remaining;
    int m_BreakDisplay;
    int m_BreakText;
    int m_BreakPlain;

    public List<NewlineInsertInfo> NewlineInserts { get { return newlineInserts; } }
    public Color[] CharColors { get { return charColors; } }

    // Prepares plainText, displayText, newlineInserts and charColors from the text; false (with a
    // logged error, the display string and colours as they were) when a colour code cannot be read.
    public bool PrepareDisplayText(string newText)
    {
        if (newText == null)
            return false;
        text = Capitals(newText);
        tagPositions.Clear();
        colorPositions.Clear();
        tagColors.Clear();
        newlineInserts.Clear();
        m_BreakDisplay = m_BreakText = m_BreakPlain = -1;
        m_LineWidth = maxWidthInPixels ? maxWidth * worldUnitsPerScreenPixel : maxWidth;
        m_Remaining = m_LineWidth;
        if (text.Length == 0 || font == null)
        {
            plainText = displayText = string.Empty;
            return true;
        }
        string s = text;
        if (s.IndexOf('\t') >= 0)
            s = s.Replace("\t", tabReplacement);
        if (parseColorTags)
        {
            FindAll(s, ComponentColorOpener);
            FindAll(s, HexColorOpener);
        }
        if (string.IsNullOrEmpty(maskCharacter))
            maskCharacter = DefaultMask;
        return tagPositions.Count == 0 ? PreparePlain(s) : PrepareWithColorCodes(s);
    }

    // The text in capitals by the current culture's rules; a text already in capitals is kept as it
    // is, so that setting the text the sprite holds allocates nothing.
    static string Capitals(string s)
    {
        TextInfo rules = CultureInfo.CurrentCulture.TextInfo;
        foreach (char c in s)
            if (rules.ToUpper(c) != c)
                return rules.ToUpper(s);
        return s;
    }

    void FindAll(string s, string opener)
    {
        for (int at = s.IndexOf(opener, System.StringComparison.Ordinal); at >= 0;
             at = s.IndexOf(opener, at + 1, System.StringComparison.Ordinal))
            tagPositions.Add(at);
    }

    bool Wraps { get { return m_LineWidth > 0f && multiline; } }

    bool PreparePlain(string s)
    {
        plainText = s;
        displayBuilder.Length = 0;
        char mask = maskCharacter[0];
        if (!Wraps)
        {
            if (password)
                displayBuilder.Append(mask, s.Length);
            else
                displayBuilder.Append(s);
        }
        else
        {
            for (int i = 0; i < s.Length; ++i)
                WrapStep(s, i, null);
        }
        if (!multiline)
            Truncate();
        displayText = displayBuilder.ToString();
        GrowCharColors(displayText.Length);
        for (int m = 0; m < charColors.Length; ++m)
            charColors[m] = color;
        return true;
    }

    bool PrepareWithColorCodes(string s)
    {
        SortAscending(tagPositions);
        tagPositions.Add(-1);
        plainBuilder.Length = 0;
        displayBuilder.Length = 0;
        char mask = maskCharacter[0];
        int k = 0;
        int i = 0;
        while (i < s.Length)
        {
            // A code that starts inside an earlier code's text was consumed with it.
            while (tagPositions[k] >= 0 && tagPositions[k] < i)
                ++k;
            if (i == tagPositions[k])
            {
                if (string.CompareOrdinal(s, i, ComponentColorOpener, 0, ComponentColorOpener.Length) == 0)
                {
                    if (!ReadCode(s, ref i, ComponentColorOpener.Length, ')', true))
                        return false;
                }
                else if (string.CompareOrdinal(s, i, HexColorOpener, 0, HexColorOpener.Length) == 0)
                {
                    if (!ReadCode(s, ref i, HexColorOpener.Length, ']', false))
                        return false;
                }
                ++k;
            }
            else if (!Wraps)
            {
                int end = tagPositions[k] < 0 ? s.Length : tagPositions[k];
                plainBuilder.Append(s, i, end - i);
                if (!password)
                {
                    displayBuilder.Append(s, i, end - i);
                }
                else
                {
                    for (int j = i; j < end; ++j)
                        if (font.ContainsChar(s[j]))
                            displayBuilder.Append(mask);
                }
                i = end;
            }
            else
            {
                WrapStep(s, i, plainBuilder);
                ++i;
            }
        }
        if (colorPositions.Count == 0)
        {
            colorPositions.Add(0);
            tagColors.Add(color);
        }
        if (!multiline)
            Truncate();
        plainText = plainBuilder.ToString();
        displayText = displayBuilder.ToString();
        GrowCharColors(displayText.Length);
        Color c = color;
        int p = 0;
        for (int m = 0; m < displayText.Length; ++m)
        {
            if (colorPositions[p] == m)
            {
                c = tagColors[p];
                p = (p + 1) % colorPositions.Count;
            }
            charColors[m] = c;
        }
        return true;
    }

    // The list's framework sort allocates; the code starts come as two ascending runs (one per
    // opener), which an insertion sort merges in place.
    static void SortAscending(List<int> values)
    {
        for (int i = 1; i < values.Count; ++i)
        {
            int v = values[i], j = i - 1;
            for (; j >= 0 && values[j] > v; --j)
                values[j + 1] = values[j];
            values[j + 1] = v;
        }
    }

    // Reads the code whose opener starts at i; its text runs to the closer (or the end of the text).
    bool ReadCode(string s, ref int i, int openerLength, char closer, bool components)
    {
        int start = i + openerLength;
        int end = s.IndexOf(closer, start);
        if (end < 0)
            end = s.Length;
        Color parsed;
        bool ok = components ? ParseComponentColor(s, start, end, out parsed) : ParseHexColor(s, start, end, out parsed);
        if (!ok)
        {
            Debug.LogError("The text '" + name + "' holds the colour code \"" + s.Substring(i, System.Math.Min(s.Length, end + 1) - i) +
                           "\", which cannot be read; the text is not laid out again", this);
            return false;
        }
        colorPositions.Add(displayBuilder.Length);
        tagColors.Add(parsed);
        i = end + 1;
        return true;
    }

    // Four comma-separated decimal components; any other number of parts gives the text's colour.
    // Read in place: a preparation allocates nothing for its codes.
    bool ParseComponentColor(string s, int start, int end, out Color parsed)
    {
        parsed = color;
        int parts = 1;
        for (int i = start; i < end; ++i)
            if (s[i] == ',')
                ++parts;
        if (parts != 4)
            return true;
        float r, g, b, a;
        int at = start;
        if (!ReadDecimal(s, ref at, end, out r) || !ReadDecimal(s, ref at, end, out g) ||
            !ReadDecimal(s, ref at, end, out b) || !ReadDecimal(s, ref at, end, out a))
            return false;
        parsed = new Color(r, g, b, a) * color;
        return true;
    }

    // One number from at up to the next comma or end; at moves past the comma.
    static bool ReadDecimal(string s, ref int at, int end, out float value)
    {
        int stop = at;
        while (stop < end && s[stop] != ',')
            ++stop;
        int start = at;
        at = stop + 1;
        return TextNumbers.TryParseFloat(s, start, stop, out value);
    }

    // Pairs of hexadecimal digits for red, green, blue and, with exactly eight digits, alpha; five or
    // fewer digits give the text's colour.
    bool ParseHexColor(string s, int start, int end, out Color parsed)
    {
        parsed = color;
        int digits = end - start;
        if (digits <= 5)
            return true;
        int r, g, b, a = 255;
        if (!HexPair(s, start, out r) || !HexPair(s, start + 2, out g) || !HexPair(s, start + 4, out b))
            return false;
        if (digits == 8 && !HexPair(s, start + 6, out a))
            return false;
        parsed = new Color(r / 255f, g / 255f, b / 255f, a / 255f) * color;
        return true;
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

    static bool HexPair(string s, int at, out int value)
    {
        int high = HexDigit(s[at]), low = HexDigit(s[at + 1]);
        value = high * 16 + low;
        return high >= 0 && low >= 0;
    }

    // One character of the text through word wrap: appended to the display (and, when given, the
    // plain buffer); a line that overflows breaks at its last blank, or before this character when
    // the word alone is wider than the line.
    void WrapStep(string s, int i, StringBuilder plain)
    {
        char ch = s[i];
        StringBuilder d = displayBuilder;
        if (char.IsWhiteSpace(ch))
        {
            if (ch == '\n')
                m_Remaining = m_LineWidth;
            m_BreakDisplay = d.Length;
            m_BreakText = i;
            m_BreakPlain = plain != null ? plain.Length : i;
        }
        d.Append(password && ch != '\n' ? maskCharacter[0] : ch);
        if (plain != null)
            plain.Append(ch);
        float advance = i == 0 || i - 1 == m_BreakText ? font.GetAdvance(ch) : font.GetAdvance(s[i - 1], ch);
        m_Remaining -= advance * worldUnitsPerTexel * characterSpacing;
        if (m_Remaining >= 0f)
            return;

        int position = d.Length - 1;
        if (i == m_BreakText)
            m_Remaining = m_LineWidth;
        else
            m_Remaining = m_LineWidth - font.GetWidth(d, m_BreakDisplay + 1, position, characterSpacing) * worldUnitsPerTexel;
        if (m_Remaining >= 0f)
        {
            if (m_BreakDisplay >= 0)
            {
                d[m_BreakDisplay] = '\n';
                newlineInserts.Add(new NewlineInsertInfo(m_BreakPlain, 0));
            }
            return;
        }
        d.Insert(position, '\n');
        m_Remaining = m_LineWidth - font.GetAdvance(ch) * worldUnitsPerTexel * characterSpacing;
        newlineInserts.Add(new NewlineInsertInfo(plain != null ? plain.Length - 1 : i, 1));
        // A colour that starts at this character starts after the line feed now.
        for (int n = 0; n < colorPositions.Count; ++n)
            if (colorPositions[n] >= position)
                colorPositions[n] += 1;
    }

    // One line only: the display is cut at its first line feed, then shortened until it fits the
    // line width with the marker; in password mode the result, marker included, is masked.
    void Truncate()
    {
        StringBuilder d = displayBuilder;
        for (int n = 0; n < d.Length; ++n)
        {
            if (d[n] != '\n')
                continue;
            d.Length = n;
            d.Append(TruncationMarker);
            break;
        }
        float u = worldUnitsPerTexel;
        if (m_LineWidth > 0f && d.Length > 0 && font.GetWidth(d, 0, d.Length - 1, characterSpacing) * u > m_LineWidth)
        {
            float marker = font.GetWidth(TruncationMarker, characterSpacing) * u;
            int cut = 0;
            float w;
            do
            {
                ++cut;
                w = font.GetWidth(d, 0, d.Length - 1 - cut, characterSpacing) * u;
            } while (w + marker > m_LineWidth && w != 0f);
            cut = Mathf.Clamp(cut, 0, d.Length);
            d.Length -= cut;
            d.Append(TruncationMarker);
        }
        if (password)
        {
            char mask = maskCharacter[0];
            for (int n = 0; n < d.Length; ++n)
                d[n] = mask;
        }
    }

    void GrowCharColors(int length)
    {
        if (charColors.Length < length)
            charColors = new Color[length];
    }

    // The display position of a plain-text position: every line feed the wrap inserted before it
    // moves it one place on.
    public int MapPlainIndex(int plainIndex)
    {
        int result = plainIndex;
        foreach (NewlineInsertInfo insert in newlineInserts)
        {
            if (insert.index > plainIndex)
                break;
            result += insert.count;
        }
        return result;
    }

    // The plain-text position of a display position. Each break is compared at its own display
    // position (its plain position plus the characters inserted up to and including it), so that
    // MapDisplayIndex(MapPlainIndex(p)) is p everywhere; the inserted line feed itself maps to the
    // plain position of the character after it.
    public int MapDisplayIndex(int displayIndex)
    {
        int result = displayIndex;
        int inserted = 0;
        foreach (NewlineInsertInfo insert in newlineInserts)
        {
            inserted += insert.count;
            if (insert.index + inserted > displayIndex)
                break;
            result -= insert.count;
        }
        return result;
    }
}
