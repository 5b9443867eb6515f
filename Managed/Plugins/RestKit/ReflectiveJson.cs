using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Text;
using Kelvane.Reflection;

// A JSON object of the reflective codec: text keys to values.
public class RestKitJsonObject : Dictionary<string, object>
{
    public override string ToString()
    {
        return ReflectiveJson.PrettyText(this);
    }
}

// A JSON array of the reflective codec.
public class RestKitJsonArray : List<object>
{
    public override string ToString()
    {
        return ReflectiveJson.PrettyText(this);
    }
}

// The kit's second JSON codec: it writes any object by walking its members (through the member
// maps of the current strategy) and parses strictly: a text with any fault gives nothing at all.
//
// Neither direction throws or recurses without bound. Encoding gives null, never part of a text,
// when any value cannot be written: a getter that throws, a number that is not finite, a value
// that contains itself, nesting past MaxDepth or more than MaxValues containers and objects.
// Parsing fails past MaxDepth nested containers.
public static class ReflectiveJson
{
    public const int MaxDepth = 100;
    public const int MaxValues = 100000;

    static MemberMapStrategy s_DefaultStrategy;
    static MemberMapStrategy s_CurrentStrategy;

    public static MemberMapStrategy currentStrategy
    {
        get
        {
            if (s_CurrentStrategy == null)
            {
                if (s_DefaultStrategy == null)
                    s_DefaultStrategy = new MemberMapStrategy();
                s_CurrentStrategy = s_DefaultStrategy;
            }
            return s_CurrentStrategy;
        }
        set { s_CurrentStrategy = value; }
    }

    internal static string PrettyText(object value)
    {
        string json = encode(value);
        return json == null ? "" : JsonFormatter.prettyPrint(json);
    }

    public static object decode(string json)
    {
        object value;
        if (tryDecode(json, out value))
            return value;
        RestKitJson.logObject(RestKitTexts.DecodeFailed + RestKitJson.Excerpt(json));
        return null;
    }

    public static bool tryDecode(string json, out object value)
    {
        value = null;
        if (json == null)
            return true;
        Parser parser = new Parser(json);
        object parsed = parser.ParseValue(0);
        if (!parser.success)
            return false;
        value = parsed;
        return true;
    }

    public static string encode(object value)
    {
        Writer writer = new Writer(currentStrategy);
        try
        {
            return writer.WriteValue(value, 0) ? writer.text.ToString() : null;
        }
        catch (Exception)
        {
            // A getter, enumerator or text form that throws: the value cannot be written.
            return null;
        }
    }

    // ---- Writing ----

    sealed class Writer
    {
        public readonly StringBuilder text = new StringBuilder(2000);
        readonly MemberMapStrategy m_Strategy;
        // The containers and objects from the root to the value being written, by reference.
        readonly List<object> m_Path = new List<object>();
        int m_Values;

        public Writer(MemberMapStrategy strategy)
        {
            m_Strategy = strategy;
        }

        bool Enter(object container, int depth)
        {
            if (depth >= MaxDepth || ++m_Values > MaxValues)
                return false;
            if (!container.GetType().IsValueType)
                foreach (object outer in m_Path)
                    if (ReferenceEquals(outer, container))
                        return false;
            m_Path.Add(container);
            return true;
        }

        void Leave()
        {
            m_Path.RemoveAt(m_Path.Count - 1);
        }

        public bool WriteValue(object value, int depth)
        {
            if (value is string)
            {
                WriteString((string)value);
                return true;
            }
            if (value is IDictionary)
                return WriteObject((IDictionary)value, depth);
            if (value is IEnumerable)
                return WriteArray((IEnumerable)value, depth);
            if (IsNumber(value))
                return WriteNumber(value);
            if (value is bool)
            {
                text.Append((bool)value ? "true" : "false");
                return true;
            }
            if (value == null)
            {
                text.Append("null");
                return true;
            }
            object replacement;
            if (!m_Strategy.serializeNonPrimitive(value, out replacement))
                return false;
            if (!Enter(value, depth))
                return false;
            bool written = WriteValue(replacement, depth + 1);
            Leave();
            return written;
        }

        bool WriteObject(IDictionary dictionary, int depth)
        {
            if (!Enter(dictionary, depth))
                return false;
            text.Append('{');
            IEnumerator keys = dictionary.Keys.GetEnumerator();
            IEnumerator values = dictionary.Values.GetEnumerator();
            bool first = true;
            while (keys.MoveNext() && values.MoveNext())
            {
                if (!first)
                    text.Append(',');
                first = false;
                object key = keys.Current;
                WriteString(key as string ?? Convert.ToString(key, CultureInfo.InvariantCulture));
                text.Append(':');
                if (!WriteValue(values.Current, depth + 1))
                    return false;
            }
            text.Append('}');
            Leave();
            return true;
        }

        bool WriteArray(IEnumerable elements, int depth)
        {
            if (!Enter(elements, depth))
                return false;
            text.Append('[');
            bool first = true;
            foreach (object element in elements)
            {
                if (!first)
                    text.Append(',');
                first = false;
                if (!WriteValue(element, depth + 1))
                    return false;
            }
            text.Append(']');
            Leave();
            return true;
        }

        static bool IsNumber(object value)
        {
            return value is sbyte || value is byte || value is short || value is ushort || value is int || value is uint
                || value is long || value is ulong || value is float || value is double || value is decimal;
        }

        bool WriteNumber(object value)
        {
            CultureInfo invariant = CultureInfo.InvariantCulture;
            if (value is long) text.Append(((long)value).ToString(invariant));
            else if (value is ulong) text.Append(((ulong)value).ToString(invariant));
            else if (value is int) text.Append(((int)value).ToString(invariant));
            else if (value is uint) text.Append(((uint)value).ToString(invariant));
            else if (value is decimal) text.Append(((decimal)value).ToString(invariant));
            else if (value is float)
            {
                float single = (float)value;
                if (float.IsNaN(single) || float.IsInfinity(single))
                    return false;
                text.Append(single.ToString("R", invariant));
            }
            else
            {
                double real = Convert.ToDouble(value, invariant);
                if (double.IsNaN(real) || double.IsInfinity(real))
                    return false;
                text.Append(real.ToString("R", invariant));
            }
            return true;
        }

        void WriteString(string value)
        {
            text.Append('"');
            foreach (char c in value)
            {
                switch (c)
                {
                    case '"': text.Append("\\\""); break;
                    case '\\': text.Append("\\\\"); break;
                    case '\b': text.Append("\\b"); break;
                    case '\f': text.Append("\\f"); break;
                    case '\n': text.Append("\\n"); break;
                    case '\r': text.Append("\\r"); break;
                    case '\t': text.Append("\\t"); break;
                    default: text.Append(c); break;
                }
            }
            text.Append('"');
        }
    }

    // ---- Parsing ----

    sealed class Parser
    {
        enum Token { None, CurlyOpen, CurlyClose, SquareOpen, SquareClose, Colon, Comma, String, Number, True, False, Null }

        readonly string m_Text;
        int m_Position;
        public bool success = true;

        public Parser(string text)
        {
            m_Text = text;
        }

        object Fail()
        {
            success = false;
            return null;
        }

        static bool IsWhitespace(char c)
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\b' || c == '\f';
        }

        void SkipWhitespace()
        {
            while (m_Position < m_Text.Length && IsWhitespace(m_Text[m_Position]))
                ++m_Position;
        }

        bool At(string word)
        {
            return string.CompareOrdinal(m_Text, m_Position, word, 0, word.Length) == 0;
        }

        Token LookAhead()
        {
            SkipWhitespace();
            if (m_Position >= m_Text.Length)
                return Token.None;
            char c = m_Text[m_Position];
            switch (c)
            {
                case '{': return Token.CurlyOpen;
                case '}': return Token.CurlyClose;
                case '[': return Token.SquareOpen;
                case ']': return Token.SquareClose;
                case ',': return Token.Comma;
                case '"': return Token.String;
                case ':': return Token.Colon;
            }
            if (c == '-' || (c >= '0' && c <= '9'))
                return Token.Number;
            if (At("false")) return Token.False;
            if (At("true")) return Token.True;
            if (At("null")) return Token.Null;
            return Token.None;
        }

        public object ParseValue(int depth)
        {
            switch (LookAhead())
            {
                case Token.String: return ParseString();
                case Token.Number: return ParseNumber();
                case Token.CurlyOpen: return ParseObject(depth + 1);
                case Token.SquareOpen: return ParseArray(depth + 1);
                case Token.True: m_Position += 4; return true;
                case Token.False: m_Position += 5; return false;
                case Token.Null: m_Position += 4; return null;
                default: return Fail();
            }
        }

        // The next token inside a container, past its commas; the text's end fails the parse.
        Token NextInContainer()
        {
            while (true)
            {
                Token token = LookAhead();
                if (token == Token.None)
                    success = false;
                if (token != Token.Comma)
                    return token;
                ++m_Position;
            }
        }

        object ParseObject(int depth)
        {
            if (depth > MaxDepth)
                return Fail();
            ++m_Position;
            RestKitJsonObject table = new RestKitJsonObject();
            while (true)
            {
                Token token = NextInContainer();
                if (!success)
                    return null;
                if (token == Token.CurlyClose)
                {
                    ++m_Position;
                    return table;
                }
                if (token != Token.String)
                    return Fail();
                string key = ParseString();
                if (!success)
                    return null;
                if (LookAhead() != Token.Colon)
                    return Fail();
                ++m_Position;
                object value = ParseValue(depth);
                if (!success)
                    return null;
                // A key given twice keeps its last value.
                table[key] = value;
            }
        }

        object ParseArray(int depth)
        {
            if (depth > MaxDepth)
                return Fail();
            ++m_Position;
            RestKitJsonArray list = new RestKitJsonArray();
            while (true)
            {
                Token token = NextInContainer();
                if (!success)
                    return null;
                if (token == Token.SquareClose)
                {
                    ++m_Position;
                    return list;
                }
                object value = ParseValue(depth);
                if (!success)
                    return null;
                list.Add(value);
            }
        }

        bool ReadHex(out int code)
        {
            code = 0;
            if (m_Text.Length - m_Position < 4)
                return false;
            for (int i = 0; i < 4; ++i)
            {
                char c = m_Text[m_Position + i];
                int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (digit < 0)
                    return false;
                code = code * 16 + digit;
            }
            m_Position += 4;
            return true;
        }

        string ParseString()
        {
            SkipWhitespace();
            ++m_Position;
            StringBuilder value = new StringBuilder();
            while (true)
            {
                if (m_Position >= m_Text.Length)
                    return (string)Fail();
                char c = m_Text[m_Position++];
                if (c == '"')
                    return value.ToString();
                if (c != '\\')
                {
                    value.Append(c);
                    continue;
                }
                if (m_Position >= m_Text.Length)
                    return (string)Fail();
                c = m_Text[m_Position++];
                switch (c)
                {
                    case '"': case '\\': case '/': value.Append(c); break;
                    case 'b': value.Append('\b'); break;
                    case 'f': value.Append('\f'); break;
                    case 'n': value.Append('\n'); break;
                    case 'r': value.Append('\r'); break;
                    case 't': value.Append('\t'); break;
                    case 'u':
                    {
                        int code;
                        if (!ReadHex(out code))
                            return (string)Fail();
                        if (code < 0xD800 || code > 0xDBFF)
                        {
                            value.Append((char)code);
                            break;
                        }
                        int low;
                        if (m_Text.Length - m_Position < 6 || m_Text[m_Position] != '\\' || m_Text[m_Position + 1] != 'u')
                            return (string)Fail();
                        m_Position += 2;
                        if (!ReadHex(out low) || low < 0xDC00 || low > 0xDFFF)
                            return (string)Fail();
                        value.Append((char)code).Append((char)low);
                        break;
                    }
                    default:
                        // An unknown escape is dropped with its backslash.
                        break;
                }
            }
        }

        object ParseNumber()
        {
            SkipWhitespace();
            int start = m_Position;
            while (m_Position < m_Text.Length && "0123456789+-.eE".IndexOf(m_Text[m_Position]) >= 0)
                ++m_Position;
            string run = m_Text.Substring(start, m_Position - start);
            if (run.IndexOf('.') < 0 && run.IndexOf("e", StringComparison.OrdinalIgnoreCase) < 0)
            {
                long integer;
                if (long.TryParse(run, NumberStyles.Any, CultureInfo.InvariantCulture, out integer))
                    return integer;
                return Fail();
            }
            double real;
            if (double.TryParse(run, NumberStyles.Any, CultureInfo.InvariantCulture, out real))
                return real;
            return Fail();
        }
    }
}

// How the reflective codec writes what is not text, number, boolean, list or dictionary: dates,
// identifiers, addresses and enumerations by their standard forms, any other object as a JSON
// object of its readable members (properties first, then fields; a field never replaces a
// property of the same name).
public class MemberMapStrategy
{
    static readonly string[] s_DateTimeFormats =
    {
        "yyyy-MM-dd\\THH:mm:ss.FFFFFFF\\Z",
        "yyyy-MM-dd\\THH:mm:ss\\Z",
        "yyyy-MM-dd\\THH:mm:ssK",
    };

    public readonly CacheResolver cacheResolver;

    public MemberMapStrategy()
    {
        cacheResolver = new CacheResolver(buildMap);
    }

    public static string[] dateTimeFormats
    {
        get { return (string[])s_DateTimeFormats.Clone(); }
    }

    const BindingFlags InstanceMembers = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

    public virtual void buildMap(Type type, SafeDictionary<string, CacheResolver.MemberMap> memberMaps)
    {
        foreach (PropertyInfo property in type.GetProperties(InstanceMembers))
        {
            // An indexer has no value of its own to write.
            if (property.GetIndexParameters().Length > 0)
                continue;
            memberMaps.Add(property.Name, new CacheResolver.MemberMap(property));
        }
        foreach (FieldInfo field in type.GetFields(InstanceMembers))
            memberMaps.Add(field.Name, new CacheResolver.MemberMap(field));
    }

    public virtual bool serializeNonPrimitive(object input, out object output)
    {
        output = null;
        if (input is DateTime)
        {
            output = ((DateTime)input).ToUniversalTime().ToString(s_DateTimeFormats[0], CultureInfo.InvariantCulture);
            return true;
        }
        if (input is Guid)
        {
            output = ((Guid)input).ToString("D");
            return true;
        }
        if (input is Uri)
        {
            output = input.ToString();
            return true;
        }
        if (input is Enum)
        {
            output = Convert.ToDouble(input, CultureInfo.InvariantCulture);
            return true;
        }
        Type type = input.GetType();
        if (type.FullName == null)
            return false;
        SafeDictionary<string, CacheResolver.MemberMap> maps = cacheResolver.loadMaps(type);
        if (maps == null)
            return false;
        RestKitJsonObject members = new RestKitJsonObject();
        foreach (KeyValuePair<string, CacheResolver.MemberMap> entry in maps)
            if (entry.Value.Getter != null)
                members.Add(entry.Key, entry.Value.Getter(input));
        output = members;
        return true;
    }
}

// Marks a field of a plug-in data record for RestKitMapping.toDictionary: the key it goes under,
// the class of a nested record (null for a plain value) and whether the field holds a list of
// records.
[AttributeUsage(AttributeTargets.Field, AllowMultiple = true, Inherited = true)]
public sealed class JsonFieldAttribute : Attribute
{
    public readonly string key;
    public readonly Type type;
    public readonly bool isCollection;

    public JsonFieldAttribute(string key) : this(key, null, false) {}
    public JsonFieldAttribute(string key, Type type) : this(key, type, false) {}

    public JsonFieldAttribute(string key, Type type, bool isCollection)
    {
        this.key = key;
        this.type = type;
        this.isCollection = isCollection;
    }
}

public static class RestKitMapping
{
    // The marked fields of the object as a dictionary, nested records and lists of records
    // converted in turn. A key that two fields claim is an error (the dictionary's own).
    public static Dictionary<string, object> toDictionary(object source)
    {
        Dictionary<string, object> result = new Dictionary<string, object>();
        BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
        foreach (FieldInfo field in source.GetType().GetFields(flags))
        {
            foreach (JsonFieldAttribute attribute in field.GetCustomAttributes(typeof(JsonFieldAttribute), true))
            {
                object value = field.GetValue(source);
                if (attribute.isCollection)
                {
                    List<object> converted = null;
                    if (value is IEnumerable)
                    {
                        converted = new List<object>();
                        foreach (object element in (IEnumerable)value)
                            converted.Add(element == null ? null : toDictionary(element));
                    }
                    result.Add(attribute.key, converted);
                }
                else if (attribute.type != null)
                    result.Add(attribute.key, value == null ? null : toDictionary(value));
                else
                    result.Add(attribute.key, value);
            }
        }
        return result;
    }
}
