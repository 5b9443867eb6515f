using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using OrvelEngine;

// A small stand-alone JSON reader and writer for the game's remote content. Objects decode to
// Dictionary<string, object>, arrays to List<object>, numbers without a decimal point to long and
// with one, with an exponent or beyond the 64-bit range to double, true/false to bool, null to
// null. Lenient by design: a number word that does not read gives 0, an unterminated string gives
// what was read, an unknown word gives null. Numbers are read and written in the invariant
// culture, so a device's locale never changes what a document means.
//
// What the network may send cannot hang or throw out of Decode: a colon where a value belongs
// makes the enclosing array or object malformed (null), and so does nesting deeper than MaxDepth
// containers; a bad \u escape or a too deep document gives null for the whole text, with a log line.
public static class PlainJson
{
    public const int MaxDepth = 100;

    // Null for null text, and null (with an error line) for text whose escapes cannot be read or
    // whose containers nest too deeply.
    public static object Decode(string json)
    {
        if (json == null)
            return null;
        try
        {
            return Parser.Parse(json);
        }
        catch (FormatException error)
        {
            Debug.LogError("Malformed JSON escape: " + error.Message);
            return null;
        }
        catch (Parser.TooDeepException)
        {
            Debug.LogError("Malformed JSON: containers nested more than " + MaxDepth + " levels deep");
            return null;
        }
    }

    public static string Encode(object value)
    {
        return Serializer.Serialize(value);
    }

    public sealed class Parser : IDisposable
    {
        const string WhiteSpace = " \t\n\r";
        const string WordBreak = " \t\n\r{}[],:\"";

        enum Token
        {
            None,
            CurlyOpen,
            CurlyClose,
            SquaredOpen,
            SquaredClose,
            Colon,
            Comma,
            String,
            Number,
            True,
            False,
            Null
        }

        StringReader json;
        int depth;

        // Raised past MaxDepth open containers; Decode turns it into null.
        public sealed class TooDeepException : Exception {}

        public Parser(string jsonString)
        {
            json = new StringReader(jsonString);
        }

        // Parses one value; a malformed \u escape raises a FormatException.
        public static object Parse(string jsonString)
        {
            using (Parser instance = new Parser(jsonString))
                return instance.parseValue();
        }

        public void Dispose()
        {
            if (json != null)
                json.Dispose();
            json = null;
        }

        char PeekChar { get { return Convert.ToChar(json.Peek()); } }
        char NextChar { get { return Convert.ToChar(json.Read()); } }
        bool AtEnd { get { return json.Peek() == -1; } }

        Dictionary<string, object> parseObject() { return Nested(readObject); }

        List<object> parseArray() { return Nested(readArray); }

        // One container more on the way down; past MaxDepth the whole document is malformed.
        T Nested<T>(Func<T> read)
        {
            if (++depth > MaxDepth)
                throw new TooDeepException();
            try
            {
                return read();
            }
            finally
            {
                --depth;
            }
        }

        Dictionary<string, object> readObject()
        {
            Dictionary<string, object> table = new Dictionary<string, object>();
            json.Read();
            while (true)
            {
                switch (nextToken())
                {
                    case Token.None:
                        return null;
                    case Token.Comma:
                        continue;
                    case Token.CurlyClose:
                        return table;
                    default:
                        string name = parseString();
                        if (name == null || nextToken() != Token.Colon)
                            return null;
                        json.Read();
                        // A colon is no value: it would be read again and again.
                        Token value = nextToken();
                        if (value == Token.Colon)
                            return null;
                        table[name] = parseByToken(value);
                        break;
                }
            }
        }

        List<object> readArray()
        {
            List<object> array = new List<object>();
            json.Read();
            while (true)
            {
                Token token = nextToken();
                switch (token)
                {
                    case Token.None:
                    case Token.Colon:
                        return null;
                    case Token.Comma:
                        continue;
                    case Token.SquaredClose:
                        return array;
                    default:
                        array.Add(parseByToken(token));
                        break;
                }
            }
        }

        object parseValue()
        {
            return parseByToken(nextToken());
        }

        object parseByToken(Token token)
        {
            switch (token)
            {
                case Token.String: return parseString();
                case Token.Number: return parseNumber();
                case Token.CurlyOpen: return parseObject();
                case Token.SquaredOpen: return parseArray();
                case Token.True: return true;
                case Token.False: return false;
                default: return null;
            }
        }

        string parseString()
        {
            StringBuilder s = new StringBuilder();
            json.Read();
            while (!AtEnd)
            {
                char c = NextChar;
                if (c == '"')
                    break;
                if (c != '\\')
                {
                    s.Append(c);
                    continue;
                }
                if (AtEnd)
                    break;
                c = NextChar;
                switch (c)
                {
                    case '"':
                    case '\\':
                    case '/':
                        s.Append(c);
                        break;
                    case 'b': s.Append('\b'); break;
                    case 'f': s.Append('\f'); break;
                    case 'n': s.Append('\n'); break;
                    case 'r': s.Append('\r'); break;
                    case 't': s.Append('\t'); break;
                    case 'u':
                    {
                        char[] hex = new char[4];
                        int read = json.Read(hex, 0, 4);
                        if (read != 4)
                            throw new FormatException("a \\u escape runs past the end of the text");
                        int code;
                        if (!int.TryParse(new string(hex), NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture, out code))
                            throw new FormatException("\\u" + new string(hex) + " is not a hexadecimal code");
                        s.Append((char)code);
                        break;
                    }
                }
            }
            return s.ToString();
        }

        // Integers as long; a point, an exponent or a value beyond the long range as double; a
        // word that is no number as 0.
        object parseNumber()
        {
            string number = nextWord();
            double parsedDouble;
            if (number.IndexOfAny(new[] { '.', 'e', 'E' }) == -1)
            {
                long parsedInt;
                if (long.TryParse(number, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out parsedInt))
                    return parsedInt;
                if (double.TryParse(number, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out parsedDouble))
                    return parsedDouble;
                return 0L;
            }
            double.TryParse(number, NumberStyles.Float, CultureInfo.InvariantCulture, out parsedDouble);
            return parsedDouble;
        }

        void eatWhitespace()
        {
            while (!AtEnd && WhiteSpace.IndexOf(PeekChar) != -1)
                json.Read();
        }

        string nextWord()
        {
            StringBuilder word = new StringBuilder();
            while (!AtEnd && WordBreak.IndexOf(PeekChar) == -1)
                word.Append(NextChar);
            return word.ToString();
        }

        Token nextToken()
        {
            eatWhitespace();
            if (AtEnd)
                return Token.None;
            switch (PeekChar)
            {
                case '{':
                    return Token.CurlyOpen;
                case '}':
                    json.Read();
                    return Token.CurlyClose;
                case '[':
                    return Token.SquaredOpen;
                case ']':
                    json.Read();
                    return Token.SquaredClose;
                case ',':
                    json.Read();
                    return Token.Comma;
                case '"':
                    return Token.String;
                case ':':
                    return Token.Colon;
                case '-':
                case '0':
                case '1':
                case '2':
                case '3':
                case '4':
                case '5':
                case '6':
                case '7':
                case '8':
                case '9':
                    return Token.Number;
            }
            switch (nextWord())
            {
                case "false": return Token.False;
                case "true": return Token.True;
                case "null": return Token.Null;
            }
            return Token.None;
        }
    }

    public sealed class Serializer
    {
        readonly StringBuilder builder;

        Serializer()
        {
            builder = new StringBuilder();
        }

        public static string Serialize(object obj)
        {
            Serializer instance = new Serializer();
            instance.serializeValue(obj);
            return instance.builder.ToString();
        }

        void serializeValue(object value)
        {
            IList asList;
            IDictionary asDict;
            string asStr;
            if (value == null)
                builder.Append("null");
            else if ((asStr = value as string) != null)
                serializeString(asStr);
            else if (value is bool)
                builder.Append((bool)value ? "true" : "false");
            else if ((asList = value as IList) != null)
                serializeArray(asList);
            else if ((asDict = value as IDictionary) != null)
                serializeObject(asDict);
            else if (value is char)
                serializeString(new string((char)value, 1));
            else
                serializeOther(value);
        }

        void serializeObject(IDictionary obj)
        {
            bool first = true;
            builder.Append('{');
            foreach (object e in obj.Keys)
            {
                if (!first)
                    builder.Append(',');
                serializeString(e.ToString());
                builder.Append(':');
                serializeValue(obj[e]);
                first = false;
            }
            builder.Append('}');
        }

        void serializeArray(IList anArray)
        {
            builder.Append('[');
            bool first = true;
            foreach (object obj in anArray)
            {
                if (!first)
                    builder.Append(',');
                serializeValue(obj);
                first = false;
            }
            builder.Append(']');
        }

        void serializeString(string str)
        {
            builder.Append('"');
            foreach (char c in str)
            {
                switch (c)
                {
                    case '"': builder.Append("\\\""); break;
                    case '\\': builder.Append("\\\\"); break;
                    case '\b': builder.Append("\\b"); break;
                    case '\f': builder.Append("\\f"); break;
                    case '\n': builder.Append("\\n"); break;
                    case '\r': builder.Append("\\r"); break;
                    case '\t': builder.Append("\\t"); break;
                    default:
                        int codepoint = c;
                        if (codepoint >= 32 && codepoint < 127)
                            builder.Append(c);
                        else
                            builder.Append("\\u").Append(codepoint.ToString("x4", CultureInfo.InvariantCulture));
                        break;
                }
            }
            builder.Append('"');
        }

        // Numbers unquoted in the invariant culture (floating point in their round-trip form);
        // anything else as its quoted text.
        void serializeOther(object value)
        {
            if (value is float)
                builder.Append(((float)value).ToString("R", CultureInfo.InvariantCulture));
            else if (value is double)
                builder.Append(((double)value).ToString("R", CultureInfo.InvariantCulture));
            else if (value is int || value is uint || value is long || value is sbyte || value is byte || value is short
                || value is ushort || value is ulong || value is decimal)
                builder.Append(Convert.ToString(value, CultureInfo.InvariantCulture));
            else
                serializeString(value.ToString());
        }
    }
}
