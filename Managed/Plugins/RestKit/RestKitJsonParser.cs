using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

// The decoder's parser: one pass over the characters with a position, building dictionaries
// (JsonObject), lists (List<object>), texts, 64-bit integers, doubles and booleans.
//
// It never throws. Any fault of the text (an unclosed string or container, a bad escape, an
// unpaired surrogate escape, a number that is not one or lies beyond the double range, more than
// MaxDepth nested containers) makes the whole result "malformed", which the caller reports as it
// reports any unreadable text. Plug-in messages arrive from outside: an exception out of a
// receiver would end the frame's later messages, and unbounded recursion on a text of brackets
// would end the process.
sealed class RestKitJsonParser
{
    public const int MaxDepth = 100;

    enum Token { None, CurlyOpen, CurlyClose, SquareOpen, SquareClose, Colon, Comma, String, Number, True, False, Null }

    readonly string m_Text;
    int m_Position;
    int m_Depth;
    bool m_Failed;

    RestKitJsonParser(string text) { m_Text = text; }

    // The value of the text, and whether the text could be read at all. A readable text may still
    // give null (the literal null, or no value at the top level).
    public static object Parse(string text, out bool malformed)
    {
        malformed = false;
        if (string.IsNullOrEmpty(text))
            return null;
        RestKitJsonParser parser = new RestKitJsonParser(text);
        object value = parser.ReadValue();
        malformed = parser.m_Failed;
        return malformed ? null : value;
    }

    object Fail()
    {
        m_Failed = true;
        return null;
    }

    void SkipWhitespace()
    {
        while (m_Position < m_Text.Length)
        {
            char c = m_Text[m_Position];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_Position;
        }
    }

    static bool StartsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }

    bool RemainingIs(string word)
    {
        return m_Text.Length - m_Position >= word.Length && string.CompareOrdinal(m_Text, m_Position, word, 0, word.Length) == 0;
    }

    Token LookAhead()
    {
        SkipWhitespace();
        if (m_Position >= m_Text.Length)
            return Token.None;
        switch (m_Text[m_Position])
        {
            case '{': return Token.CurlyOpen;
            case '}': return Token.CurlyClose;
            case '[': return Token.SquareOpen;
            case ']': return Token.SquareClose;
            case ',': return Token.Comma;
            case ':': return Token.Colon;
            case '"': return Token.String;
        }
        if (StartsNumber(m_Text[m_Position]))
            return Token.Number;
        if (RemainingIs("false"))
            return Token.False;
        if (RemainingIs("true"))
            return Token.True;
        if (RemainingIs("null"))
            return Token.Null;
        return Token.None;
    }

    // Consumes the token the look-ahead saw.
    Token NextToken()
    {
        Token token = LookAhead();
        switch (token)
        {
            case Token.None: break;
            case Token.False: m_Position += 5; break;
            case Token.True:
            case Token.Null: m_Position += 4; break;
            case Token.String:
            case Token.Number: break;  // read by their own readers
            default: ++m_Position; break;
        }
        return token;
    }

    object ReadValue()
    {
        switch (LookAhead())
        {
            case Token.String: return ReadString();
            case Token.Number: return ReadNumber();
            case Token.CurlyOpen: return ReadObject();
            case Token.SquareOpen: return ReadArray();
            case Token.True: NextToken(); return true;
            case Token.False: NextToken(); return false;
            case Token.Null: NextToken(); return null;
            default: return null;
        }
    }

    bool Enter()
    {
        if (++m_Depth <= MaxDepth)
            return true;
        m_Failed = true;
        return false;
    }

    object ReadObject()
    {
        if (!Enter())
            return null;
        JsonObject result = new JsonObject();
        NextToken();  // {
        while (!m_Failed)
        {
            switch (LookAhead())
            {
                case Token.None:
                    return Fail();
                case Token.Comma:
                    NextToken();
                    continue;
                case Token.CurlyClose:
                    NextToken();
                    --m_Depth;
                    return result;
            }
            string key = ReadString();
            if (m_Failed || key == null)
                return Fail();
            if (NextToken() != Token.Colon)
                return Fail();
            object value = ReadValue();
            if (m_Failed)
                return null;
            result[key] = value;
        }
        return null;
    }

    object ReadArray()
    {
        if (!Enter())
            return null;
        List<object> result = new List<object>();
        NextToken();  // [
        while (!m_Failed)
        {
            switch (LookAhead())
            {
                case Token.None:
                case Token.CurlyClose:
                case Token.Colon:
                    return Fail();
                case Token.Comma:
                    NextToken();
                    continue;
                case Token.SquareClose:
                    NextToken();
                    --m_Depth;
                    return result;
            }
            object value = ReadValue();
            if (m_Failed)
                return null;
            result.Add(value);
        }
        return null;
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The code unit of the four hexadecimal digits at the position, or -1.
    int ReadHexUnit()
    {
        if (m_Text.Length - m_Position < 4)
            return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i)
        {
            int digit = HexDigit(m_Text[m_Position + i]);
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        m_Position += 4;
        return unit;
    }

    string ReadString()
    {
        SkipWhitespace();
        ++m_Position;  // the opening quote, whatever stands there
        StringBuilder text = new StringBuilder();
        while (true)
        {
            if (m_Position >= m_Text.Length)
            {
                Fail();
                return null;
            }
            char c = m_Text[m_Position++];
            if (c == '"')
                return text.ToString();
            if (c != '\\')
            {
                text.Append(c);
                continue;
            }
            if (m_Position >= m_Text.Length)
            {
                Fail();
                return null;
            }
            char escaped = m_Text[m_Position++];
            switch (escaped)
            {
                case '"': text.Append('"'); break;
                case '\\': text.Append('\\'); break;
                case '/': text.Append('/'); break;
                case 'b': text.Append('\b'); break;
                case 'f': text.Append('\f'); break;
                case 'n': text.Append('\n'); break;
                case 'r': text.Append('\r'); break;
                case 't': text.Append('\t'); break;
                case 'u':
                    if (!ReadUnicodeEscape(text))
                    {
                        Fail();
                        return null;
                    }
                    break;
                default:
                    break;  // an unknown escape drops both characters
            }
        }
    }

    // After "\u": one code unit, or a high-low surrogate pair written as two escapes.
    bool ReadUnicodeEscape(StringBuilder text)
    {
        int unit = ReadHexUnit();
        if (unit < 0)
            return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;  // a low surrogate with no high one before it
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            if (!RemainingIs("\\u"))
                return false;
            m_Position += 2;
            int low = ReadHexUnit();
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            text.Append((char)unit).Append((char)low);
            return true;
        }
        text.Append((char)unit);
        return true;
    }

    static bool IsNumberCharacter(char c)
    {
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    }

    object ReadNumber()
    {
        SkipWhitespace();
        int start = m_Position;
        while (m_Position < m_Text.Length && IsNumberCharacter(m_Text[m_Position]))
            ++m_Position;
        string run = m_Text.Substring(start, m_Position - start);
        long integer;
        if (run.IndexOf('.') < 0 && long.TryParse(run, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out integer))
            return integer;
        double real;
        if (double.TryParse(run, NumberStyles.Float | NumberStyles.AllowThousands, CultureInfo.InvariantCulture, out real)
            && !double.IsInfinity(real) && !double.IsNaN(real))
            return real;
        return Fail();
    }
}
