using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

// The encoder's writer: appends one value to a text builder by the first rule that fits (null,
// text, list, dictionary, boolean, primitive, date-time, any other object from its fields and
// properties).
//
// Every value is written inside its own guard: when writing it fails (a property getter that
// throws, a number that is not finite, a value that contains itself, nesting past MaxDepth) the
// value is written as null, what the guard saw is logged, and writing goes on with the next
// member or element, so the text stays valid JSON. Numbers and dates are written in the invariant
// culture (a float in a culture with a decimal comma would split into two list elements), and a
// value already on the path from the root is cut there: engine objects refer back to themselves
// through their properties.
sealed class RestKitJsonWriter
{
    public const int MaxDepth = 100;
    // Containers and objects one text may hold: structs whose properties give two structs of
    // their own kind (a matrix's inverse and transpose) would otherwise double at every level.
    public const int MaxObjects = 100000;
    const string HiddenFieldMarker = "k__BackingField";
    static readonly DateTime Epoch = new DateTime(1970, 1, 1, 0, 0, 0);

    readonly StringBuilder m_Text = new StringBuilder();
    // The containers and objects from the root to the value being written, by reference.
    readonly List<object> m_Path = new List<object>();
    int m_Objects;

    public static string Write(object value)
    {
        RestKitJsonWriter writer = new RestKitJsonWriter();
        writer.WriteGuarded(value);
        return writer.m_Text.ToString();
    }

    // The fault of a value that is written as null, without an exception behind it.
    sealed class SkippedValue : Exception
    {
        public SkippedValue(string reason) : base(reason) { }
    }

    void WriteGuarded(object value)
    {
        int start = m_Text.Length;
        int depth = m_Path.Count;
        try
        {
            WriteValue(value);
        }
        catch (Exception error)
        {
            m_Text.Length = start;
            m_Text.Append("null");
            m_Path.RemoveRange(depth, m_Path.Count - depth);
            RestKitJson.logObject(RestKitTexts.ValueSkipped + error.Message);
        }
    }

    // A member read inside the guard: a getter that throws is the member's value failing.
    void WriteGuarded(Func<object> read)
    {
        object value;
        try
        {
            value = read();
        }
        catch (Exception error)
        {
            Exception cause = error is TargetInvocationException && error.InnerException != null ? error.InnerException : error;
            m_Text.Append("null");
            RestKitJson.logObject(RestKitTexts.ValueSkipped + cause.Message);
            return;
        }
        WriteGuarded(value);
    }

    void Push(object container)
    {
        if (m_Path.Count >= MaxDepth)
            throw new SkippedValue(RestKitTexts.TooDeep);
        // A struct is on the path when an equal one is (a unit vector's own normalised form).
        bool byValue = container.GetType().IsValueType;
        foreach (object open in m_Path)
            if (byValue ? open.GetType() == container.GetType() && open.Equals(container) : ReferenceEquals(open, container))
                throw new SkippedValue(RestKitTexts.CyclicValue);
        if (++m_Objects > MaxObjects)
            throw new SkippedValue(RestKitTexts.TooLarge);
        m_Path.Add(container);
    }

    void Pop() { m_Path.RemoveAt(m_Path.Count - 1); }

    void WriteValue(object value)
    {
        if (value == null)
        {
            m_Text.Append("null");
            return;
        }
        string text = value as string;
        if (text != null)
        {
            WriteString(text);
            return;
        }
        IList list = value as IList;
        if (list != null)
        {
            WriteList(list);
            return;
        }
        IDictionary dictionary = value as IDictionary;
        if (dictionary != null)
        {
            WriteDictionary(dictionary);
            return;
        }
        IDictionary<string, object> typed = value as IDictionary<string, object>;
        if (typed != null)
        {
            WriteTypedDictionary(typed);
            return;
        }
        if (value is bool)
        {
            m_Text.Append((bool)value ? "true" : "false");
            return;
        }
        Type type = value.GetType();
        if (type.IsPrimitive || value is decimal)
        {
            WritePrimitive(value);
            return;
        }
        if (value is DateTime)
        {
            double seconds = ((DateTime)value - Epoch).TotalSeconds;
            WriteString(seconds.ToString("R", CultureInfo.InvariantCulture));
            return;
        }
        WriteObject(value, type);
    }

    void WritePrimitive(object value)
    {
        if (value is char)
        {
            WriteString(((char)value).ToString());
            return;
        }
        if (value is double || value is float)
        {
            double real = Convert.ToDouble(value, CultureInfo.InvariantCulture);
            if (double.IsNaN(real) || double.IsInfinity(real))
                throw new SkippedValue(RestKitTexts.NonFiniteNumber);
            m_Text.Append(value is float ? ((float)value).ToString("R", CultureInfo.InvariantCulture)
                                         : real.ToString("R", CultureInfo.InvariantCulture));
            return;
        }
        if (value is IntPtr || value is UIntPtr)
        {
            m_Text.Append(value.ToString());
            return;
        }
        m_Text.Append(((IFormattable)value).ToString(null, CultureInfo.InvariantCulture));
    }

    void WriteList(IList list)
    {
        Push(list);
        m_Text.Append('[');
        int count = list.Count;
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                m_Text.Append(", ");
            int index = i;
            WriteGuarded(() => list[index]);
        }
        m_Text.Append(']');
        Pop();
    }

    void WriteDictionary(IDictionary dictionary)
    {
        Push(dictionary);
        m_Text.Append('{');
        bool first = true;
        foreach (object key in dictionary.Keys)
        {
            if (!first)
                m_Text.Append(", ");
            first = false;
            WriteString(key.ToString());
            m_Text.Append(':');
            object current = key;
            WriteGuarded(() => dictionary[current]);
        }
        m_Text.Append('}');
        Pop();
    }

    void WriteTypedDictionary(IDictionary<string, object> dictionary)
    {
        Push(dictionary);
        m_Text.Append('{');
        bool first = true;
        foreach (string key in dictionary.Keys)
        {
            if (!first)
                m_Text.Append(", ");
            first = false;
            WriteString(key);
            m_Text.Append(':');
            string current = key;
            WriteGuarded(() => dictionary[current]);
        }
        m_Text.Append('}');
        Pop();
    }

    void WriteObject(object value, Type type)
    {
        Push(value);
        m_Text.Append('{');
        bool first = true;
        const BindingFlags Instance = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
        foreach (FieldInfo field in type.GetFields(Instance))
        {
            if (!field.IsPublic && field.Name.Contains(HiddenFieldMarker))
                continue;
            if (!first)
                m_Text.Append(", ");
            first = false;
            WriteString(field.Name);
            m_Text.Append(':');
            FieldInfo current = field;
            WriteGuarded(() => current.GetValue(value));
        }
        foreach (PropertyInfo property in type.GetProperties(Instance))
        {
            if (property.GetIndexParameters().Length != 0 || property.GetGetMethod(true) == null)
                continue;
            if (!first)
                m_Text.Append(", ");
            first = false;
            WriteString(property.Name);
            m_Text.Append(':');
            PropertyInfo current = property;
            WriteGuarded(() => current.GetValue(value, null));
        }
        m_Text.Append('}');
        Pop();
    }

    const string HexDigits = "0123456789abcdef";

    void WriteString(string text)
    {
        m_Text.Append('"');
        foreach (char c in text)
        {
            switch (c)
            {
                case '"': m_Text.Append("\\\""); break;
                case '\\': m_Text.Append("\\\\"); break;
                case '\b': m_Text.Append("\\b"); break;
                case '\f': m_Text.Append("\\f"); break;
                case '\n': m_Text.Append("\\n"); break;
                case '\r': m_Text.Append("\\r"); break;
                case '\t': m_Text.Append("\\t"); break;
                default:
                    if (c >= 32 && c <= 126)
                        m_Text.Append(c);
                    else
                        m_Text.Append("\\u").Append(HexDigits[(c >> 12) & 15]).Append(HexDigits[(c >> 8) & 15])
                              .Append(HexDigits[(c >> 4) & 15]).Append(HexDigits[c & 15]);
                    break;
            }
        }
        m_Text.Append('"');
    }
}
