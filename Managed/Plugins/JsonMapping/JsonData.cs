// The one dynamic JSON value: nothing, an object (string keys in insertion order), an array, a
// string, an int, a long, a double or a boolean. A fresh value becomes an array or an object on
// its first use as one. Every change drops the cached JSON text.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Collections.Specialized;
using System.Globalization;
using System.IO;
using System.Runtime.CompilerServices;

namespace JsonMapping
{
    public enum JsonValueKind
    {
        None = 0,
        Object = 1,
        Array = 2,
        String = 3,
        Int = 4,
        Long = 5,
        Double = 6,
        Boolean = 7
    }

    public interface IJsonWrapper : IList, IOrderedDictionary
    {
        bool IsArray { get; }
        bool IsBoolean { get; }
        bool IsDouble { get; }
        bool IsInt { get; }
        bool IsLong { get; }
        bool IsObject { get; }
        bool IsString { get; }

        bool GetBoolean();
        double GetDouble();
        int GetInt();
        JsonValueKind GetKind();
        long GetLong();
        string GetString();

        void SetBoolean(bool value);
        void SetDouble(double value);
        void SetInt(int value);
        void SetKind(JsonValueKind kind);
        void SetLong(long value);
        void SetString(string value);

        string ToJson();
        void ToJson(JsonWriter writer);
    }

    // Visits an object's members in insertion order.
    public class JsonPairEnumerator : IDictionaryEnumerator
    {
        readonly IEnumerator<KeyValuePair<string, JsonData>> m_Pairs;

        public JsonPairEnumerator(IEnumerator<KeyValuePair<string, JsonData>> pairs) { m_Pairs = pairs; }

        public object Current { get { return Entry; } }
        public DictionaryEntry Entry { get { return new DictionaryEntry(m_Pairs.Current.Key, m_Pairs.Current.Value); } }
        public object Key { get { return m_Pairs.Current.Key; } }
        public object Value { get { return m_Pairs.Current.Value; } }
        public bool MoveNext() { return m_Pairs.MoveNext(); }
        public void Reset() { m_Pairs.Reset(); }
    }

    public class JsonData : IJsonWrapper, IEquatable<JsonData>
    {
        List<JsonData> m_Elements;
        Dictionary<string, JsonData> m_Members;
        string m_String;
        string m_Json;
        List<KeyValuePair<string, JsonData>> m_Pairs;
        bool m_Boolean;
        double m_Double;
        int m_Int;
        long m_Long;
        JsonValueKind m_Kind;

        // ---- Construction ----------------------------------------------------------------------

        public JsonData() {}
        public JsonData(bool value) { m_Kind = JsonValueKind.Boolean; m_Boolean = value; }
        public JsonData(double value) { m_Kind = JsonValueKind.Double; m_Double = value; }
        public JsonData(int value) { m_Kind = JsonValueKind.Int; m_Int = value; }
        public JsonData(long value) { m_Kind = JsonValueKind.Long; m_Long = value; }
        public JsonData(string value) { m_Kind = JsonValueKind.String; m_String = value; }

        // Exactly a bool, double, int, long or string; anything else (a float, a byte, a short
        // included) is refused.
        public JsonData(object value)
        {
            if (value is bool) { m_Kind = JsonValueKind.Boolean; m_Boolean = (bool)value; return; }
            if (value is double) { m_Kind = JsonValueKind.Double; m_Double = (double)value; return; }
            if (value is int) { m_Kind = JsonValueKind.Int; m_Int = (int)value; return; }
            if (value is long) { m_Kind = JsonValueKind.Long; m_Long = (long)value; return; }
            if (value is string) { m_Kind = JsonValueKind.String; m_String = (string)value; return; }
            throw new ArgumentException(JsonTexts.DataBadValue);
        }

        public static explicit operator int(JsonData data)
        {
            if (data == null || data.m_Kind != JsonValueKind.Int)
                throw new InvalidCastException(JsonTexts.DataNotInt);
            return data.m_Int;
        }

        static JsonData Wrap(object value)
        {
            if (value == null)
                return null;
            JsonData data = value as JsonData;
            return data ?? new JsonData(value);
        }

        // ---- Kinds, getters and setters ----------------------------------------------------------

        public bool IsArray { get { return m_Kind == JsonValueKind.Array; } }
        public bool IsBoolean { get { return m_Kind == JsonValueKind.Boolean; } }
        public bool IsDouble { get { return m_Kind == JsonValueKind.Double; } }
        public bool IsInt { get { return m_Kind == JsonValueKind.Int; } }
        public bool IsLong { get { return m_Kind == JsonValueKind.Long; } }
        public bool IsObject { get { return m_Kind == JsonValueKind.Object; } }
        public bool IsString { get { return m_Kind == JsonValueKind.String; } }

        void Require(JsonValueKind kind, string what)
        {
            if (m_Kind != kind)
                throw new InvalidOperationException(string.Format(JsonTexts.DataNotA, what));
        }

        public bool GetBoolean() { Require(JsonValueKind.Boolean, "boolean"); return m_Boolean; }
        public double GetDouble() { Require(JsonValueKind.Double, "double"); return m_Double; }
        public int GetInt() { Require(JsonValueKind.Int, "int"); return m_Int; }
        public long GetLong() { Require(JsonValueKind.Long, "long"); return m_Long; }
        public string GetString() { Require(JsonValueKind.String, "string"); return m_String; }
        public JsonValueKind GetKind() { return m_Kind; }

        public void SetBoolean(bool value) { m_Kind = JsonValueKind.Boolean; m_Boolean = value; m_Json = null; }
        public void SetDouble(double value) { m_Kind = JsonValueKind.Double; m_Double = value; m_Json = null; }
        public void SetInt(int value) { m_Kind = JsonValueKind.Int; m_Int = value; m_Json = null; }
        public void SetLong(long value) { m_Kind = JsonValueKind.Long; m_Long = value; m_Json = null; }
        public void SetString(string value) { m_Kind = JsonValueKind.String; m_String = value; m_Json = null; }

        public void SetKind(JsonValueKind kind)
        {
            if (m_Kind == kind)
                return;
            switch (kind)
            {
                case JsonValueKind.Object:
                    m_Members = new Dictionary<string, JsonData>();
                    m_Pairs = new List<KeyValuePair<string, JsonData>>();
                    break;
                case JsonValueKind.Array: m_Elements = new List<JsonData>(); break;
                case JsonValueKind.String: m_String = null; break;
                case JsonValueKind.Int: m_Int = 0; break;
                case JsonValueKind.Long: m_Long = 0; break;
                case JsonValueKind.Double: m_Double = 0; break;
                case JsonValueKind.Boolean: m_Boolean = false; break;
            }
            m_Kind = kind;
            m_Json = null;
        }

        // ---- Becoming a container ------------------------------------------------------------------

        ICollection EnsureCollection()
        {
            if (m_Kind == JsonValueKind.Array)
                return m_Elements;
            if (m_Kind == JsonValueKind.Object)
                return m_Members;
            throw new InvalidOperationException(JsonTexts.DataNotCollection);
        }

        List<JsonData> EnsureList()
        {
            if (m_Kind == JsonValueKind.Array)
                return m_Elements;
            if (m_Kind != JsonValueKind.None)
                throw new InvalidOperationException(JsonTexts.DataNotList);
            m_Kind = JsonValueKind.Array;
            m_Elements = new List<JsonData>();
            return m_Elements;
        }

        Dictionary<string, JsonData> EnsureDictionary()
        {
            if (m_Kind == JsonValueKind.Object)
                return m_Members;
            if (m_Kind != JsonValueKind.None)
                throw new InvalidOperationException(JsonTexts.DataNotDictionary);
            m_Kind = JsonValueKind.Object;
            m_Members = new Dictionary<string, JsonData>();
            m_Pairs = new List<KeyValuePair<string, JsonData>>();
            return m_Members;
        }

        // An existing key keeps its position; a new one is appended.
        void StoreMember(string key, JsonData value)
        {
            Dictionary<string, JsonData> members = EnsureDictionary();
            if (members.ContainsKey(key))
            {
                for (int i = 0; i < m_Pairs.Count; ++i)
                {
                    if (m_Pairs[i].Key == key)
                    {
                        m_Pairs[i] = new KeyValuePair<string, JsonData>(key, value);
                        break;
                    }
                }
            }
            else
            {
                m_Pairs.Add(new KeyValuePair<string, JsonData>(key, value));
            }
            members[key] = value;
            m_Json = null;
        }

        static string KeyOf(object key)
        {
            string text = key as string;
            if (text == null)
                throw new ArgumentException(JsonTexts.DataKeyNotString, "key");
            return text;
        }

        // ---- Collection behaviour ------------------------------------------------------------------

        public int Count { get { return EnsureCollection().Count; } }

        public JsonData this[string key]
        {
            get { return EnsureDictionary()[key]; }
            set { StoreMember(key, value); }
        }

        public JsonData this[int index]
        {
            get
            {
                if (m_Kind == JsonValueKind.Object)
                    return m_Pairs[index].Value;
                return EnsureList()[index];
            }
            set
            {
                if (m_Kind == JsonValueKind.Object)
                {
                    KeyValuePair<string, JsonData> pair = m_Pairs[index];
                    m_Pairs[index] = new KeyValuePair<string, JsonData>(pair.Key, value);
                    m_Members[pair.Key] = value;
                }
                else
                {
                    EnsureList()[index] = value;
                }
                m_Json = null;
            }
        }

        public int Add(object value)
        {
            List<JsonData> list = EnsureList();
            list.Add(Wrap(value));
            m_Json = null;
            return list.Count - 1;
        }

        public void Clear()
        {
            if (m_Kind == JsonValueKind.Object)
            {
                m_Members.Clear();
                m_Pairs.Clear();
            }
            else
            {
                EnsureCollection();
                m_Elements.Clear();
            }
            m_Json = null;
        }

        public ICollection<string> Keys { get { return CollectPairs(pair => pair.Key); } }

        public ICollection<JsonData> Values { get { return CollectPairs(pair => pair.Value); } }

        // A new list walked from the pairs, so it follows insertion order.
        List<T> CollectPairs<T>(Func<KeyValuePair<string, JsonData>, T> part)
        {
            EnsureDictionary();
            var parts = new List<T>(m_Pairs.Count);
            foreach (KeyValuePair<string, JsonData> pair in m_Pairs)
                parts.Add(part(pair));
            return parts;
        }

        public void RemoveAt(int index)
        {
            if (m_Kind == JsonValueKind.Object)
            {
                m_Members.Remove(m_Pairs[index].Key);
                m_Pairs.RemoveAt(index);
            }
            else
            {
                EnsureList().RemoveAt(index);
            }
            m_Json = null;
        }

        public bool Remove(string key)
        {
            Dictionary<string, JsonData> members = EnsureDictionary();
            bool removed = members.Remove(key);
            for (int i = 0; i < m_Pairs.Count; ++i)
            {
                if (m_Pairs[i].Key == key)
                {
                    m_Pairs.RemoveAt(i);
                    break;
                }
            }
            m_Json = null;
            return removed;
        }

        public bool ContainsKey(string key) { return EnsureDictionary().ContainsKey(key); }

        // IList
        bool IList.Contains(object value) { return ((IList)EnsureList()).Contains(value); }
        int IList.IndexOf(object value) { return ((IList)EnsureList()).IndexOf(value); }
        void IList.Insert(int index, object value) { ((IList)EnsureList()).Insert(index, value); m_Json = null; }
        void IList.Remove(object value) { ((IList)EnsureList()).Remove(value); m_Json = null; }
        object IList.this[int index]
        {
            get { return this[index]; }
            set { this[index] = Wrap(value); }
        }
        public bool IsFixedSize { get { return false; } }
        public bool IsReadOnly { get { return false; } }

        // IDictionary and IOrderedDictionary
        void IDictionary.Add(object key, object value) { StoreMember(KeyOf(key), Wrap(value)); }
        bool IDictionary.Contains(object key)
        {
            string text = key as string;
            return text != null && EnsureDictionary().ContainsKey(text);
        }
        void IDictionary.Remove(object key) { Remove(KeyOf(key)); }
        object IDictionary.this[object key]
        {
            get { return EnsureDictionary()[KeyOf(key)]; }
            set { StoreMember(KeyOf(key), Wrap(value)); }
        }
        ICollection IDictionary.Keys { get { return (ICollection)Keys; } }
        ICollection IDictionary.Values { get { return (ICollection)Values; } }
        IDictionaryEnumerator IDictionary.GetEnumerator() { return ((IOrderedDictionary)this).GetEnumerator(); }
        IDictionaryEnumerator IOrderedDictionary.GetEnumerator()
        {
            EnsureDictionary();
            return new JsonPairEnumerator(m_Pairs.GetEnumerator());
        }

        // A key already present leaves its old place, so the member map and the pair list keep
        // holding the same keys once each.
        void IOrderedDictionary.Insert(int index, object key, object value)
        {
            string name = KeyOf(key);
            Dictionary<string, JsonData> members = EnsureDictionary();
            JsonData wrapped = Wrap(value);
            if (members.ContainsKey(name))
            {
                for (int i = 0; i < m_Pairs.Count; ++i)
                {
                    if (m_Pairs[i].Key == name)
                    {
                        m_Pairs.RemoveAt(i);
                        break;
                    }
                }
                if (index > m_Pairs.Count)
                    index = m_Pairs.Count;
            }
            members[name] = wrapped;
            m_Pairs.Insert(index, new KeyValuePair<string, JsonData>(name, wrapped));
            m_Json = null;
        }
        object IOrderedDictionary.this[int index]
        {
            get { return this[index]; }
            set { this[index] = Wrap(value); }
        }

        // ICollection
        void ICollection.CopyTo(Array array, int index) { EnsureCollection().CopyTo(array, index); }
        bool ICollection.IsSynchronized { get { return false; } }
        object ICollection.SyncRoot { get { return this; } }

        IEnumerator IEnumerable.GetEnumerator()
        {
            if (m_Kind == JsonValueKind.Object)
                return new JsonPairEnumerator(m_Pairs.GetEnumerator());
            EnsureCollection();
            return m_Elements.GetEnumerator();
        }

        // ---- Text ----------------------------------------------------------------------------------

        public string ToJson()
        {
            if (m_Json != null)
                return m_Json;
            var text = new StringWriter(CultureInfo.InvariantCulture);
            var writer = new JsonWriter(text);
            writer.Validate = false;
            WriteJson(this, writer, 0);
            m_Json = text.ToString();
            return m_Json;
        }

        public void ToJson(JsonWriter writer) { WriteTo(writer, 0); }

        // Writes into another writer with its checking off; depth counts on from the caller's.
        internal void WriteTo(JsonWriter writer, int depth)
        {
            bool validate = writer.Validate;
            writer.Validate = false;
            try
            {
                WriteJson(this, writer, depth);
            }
            finally
            {
                writer.Validate = validate;
            }
        }

        // Nested values obey the mapper's depth limit, so a value that holds itself ends in an
        // error rather than an endless recursion.
        static void WriteJson(JsonData data, JsonWriter writer, int depth)
        {
            if (depth > JsonObjectMapper.MaxNestingDepth)
                throw new JsonError(string.Format(JsonTexts.MapperTooDeep, typeof(JsonData)));
            if (data == null)
            {
                writer.Write((string)null);
                return;
            }
            switch (data.m_Kind)
            {
                case JsonValueKind.String: writer.Write(data.m_String); return;
                case JsonValueKind.Boolean: writer.Write(data.m_Boolean); return;
                case JsonValueKind.Double: writer.Write(data.m_Double); return;
                case JsonValueKind.Int: writer.Write(data.m_Int); return;
                case JsonValueKind.Long: writer.Write(data.m_Long); return;
                case JsonValueKind.Array:
                    writer.WriteArrayStart();
                    foreach (JsonData element in data.m_Elements)
                        WriteJson(element, writer, depth + 1);
                    writer.WriteArrayEnd();
                    return;
                case JsonValueKind.Object:
                    writer.WriteObjectStart();
                    foreach (KeyValuePair<string, JsonData> pair in data.m_Pairs)
                    {
                        writer.WritePropertyName(pair.Key);
                        WriteJson(pair.Value, writer, depth + 1);
                    }
                    writer.WriteObjectEnd();
                    return;
            }
        }

        public override string ToString()
        {
            switch (m_Kind)
            {
                case JsonValueKind.Array: return JsonTexts.DataArrayText;
                case JsonValueKind.Object: return JsonTexts.DataObjectText;
                case JsonValueKind.Boolean: return m_Boolean.ToString();
                case JsonValueKind.Double: return m_Double.ToString();
                case JsonValueKind.Int: return m_Int.ToString();
                case JsonValueKind.Long: return m_Long.ToString();
                case JsonValueKind.String: return m_String;
                default: return JsonTexts.DataUninitialisedText;
            }
        }

        // ---- Equality: containers by identity, values by value ------------------------------------

        public bool Equals(JsonData other)
        {
            if (other == null || other.m_Kind != m_Kind)
                return false;
            switch (m_Kind)
            {
                case JsonValueKind.None: return true;
                case JsonValueKind.Object: return ReferenceEquals(m_Members, other.m_Members);
                case JsonValueKind.Array: return ReferenceEquals(m_Elements, other.m_Elements);
                case JsonValueKind.String: return string.Equals(m_String, other.m_String, StringComparison.Ordinal);
                case JsonValueKind.Int: return m_Int == other.m_Int;
                case JsonValueKind.Long: return m_Long == other.m_Long;
                case JsonValueKind.Double: return m_Double.Equals(other.m_Double);
                case JsonValueKind.Boolean: return m_Boolean == other.m_Boolean;
            }
            return false;
        }

        public override bool Equals(object other) { return Equals(other as JsonData); }

        public override int GetHashCode()
        {
            switch (m_Kind)
            {
                case JsonValueKind.Object: return RuntimeHelpers.GetHashCode(m_Members);
                case JsonValueKind.Array: return RuntimeHelpers.GetHashCode(m_Elements);
                case JsonValueKind.String: return m_String == null ? 0 : m_String.GetHashCode();
                case JsonValueKind.Int: return m_Int.GetHashCode();
                case JsonValueKind.Long: return m_Long.GetHashCode();
                case JsonValueKind.Double: return m_Double.GetHashCode();
                case JsonValueKind.Boolean: return m_Boolean.GetHashCode();
            }
            return 0;
        }
    }
}
