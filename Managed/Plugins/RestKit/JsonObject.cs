using System;
using System.Collections;
using System.Collections.Generic;

// A decoded JSON object: text keys to values, enumerated in the order the keys were first added
// (a key set again keeps its place). The decoder hands these out wherever the codec promises a
// dictionary; plug-ins and tests rely on reading members in the order the text had them.
//
// The plain dictionary of the class library would mostly keep that order too, but only as an
// accident of its implementation that any removal breaks, so the order is kept here explicitly:
// a list of keys beside the look-up table. Removal is linear, which the small payloads of
// plug-in messages never notice.
public sealed class JsonObject : IDictionary<string, object>, IDictionary
{
    readonly Dictionary<string, object> m_Values = new Dictionary<string, object>();
    readonly List<string> m_Keys = new List<string>();

    public object this[string key]
    {
        get { return m_Values[key]; }
        set
        {
            if (!m_Values.ContainsKey(key))
                m_Keys.Add(key);
            m_Values[key] = value;
        }
    }

    public ICollection<string> Keys { get { return m_Keys.AsReadOnly(); } }

    public ICollection<object> Values
    {
        get
        {
            List<object> values = new List<object>(m_Keys.Count);
            foreach (string key in m_Keys)
                values.Add(m_Values[key]);
            return values.AsReadOnly();
        }
    }

    public int Count { get { return m_Keys.Count; } }
    public bool IsReadOnly { get { return false; } }

    public void Add(string key, object value)
    {
        m_Values.Add(key, value);
        m_Keys.Add(key);
    }

    public bool ContainsKey(string key) { return key != null && m_Values.ContainsKey(key); }

    public bool Remove(string key)
    {
        if (!m_Values.Remove(key))
            return false;
        m_Keys.Remove(key);
        return true;
    }

    public bool TryGetValue(string key, out object value) { return m_Values.TryGetValue(key, out value); }

    public void Add(KeyValuePair<string, object> item) { Add(item.Key, item.Value); }

    public void Clear()
    {
        m_Values.Clear();
        m_Keys.Clear();
    }

    public bool Contains(KeyValuePair<string, object> item)
    {
        object value;
        return m_Values.TryGetValue(item.Key, out value) && Equals(value, item.Value);
    }

    public void CopyTo(KeyValuePair<string, object>[] array, int index)
    {
        foreach (KeyValuePair<string, object> pair in this)
            array[index++] = pair;
    }

    public bool Remove(KeyValuePair<string, object> item) { return Contains(item) && Remove(item.Key); }

    public IEnumerator<KeyValuePair<string, object>> GetEnumerator()
    {
        foreach (string key in m_Keys)
            yield return new KeyValuePair<string, object>(key, m_Values[key]);
    }

    IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

    // The untyped view, so code written against the general dictionary interface reads it too.
    object IDictionary.this[object key]
    {
        get { object value; return key is string && m_Values.TryGetValue((string)key, out value) ? value : null; }
        set { this[(string)key] = value; }
    }

    ICollection IDictionary.Keys { get { return m_Keys.ToArray(); } }
    ICollection IDictionary.Values { get { return new List<object>(Values).ToArray(); } }
    bool IDictionary.IsFixedSize { get { return false; } }
    bool ICollection.IsSynchronized { get { return false; } }
    object ICollection.SyncRoot { get { return m_Values; } }
    void IDictionary.Add(object key, object value) { Add((string)key, value); }
    bool IDictionary.Contains(object key) { return key is string && ContainsKey((string)key); }
    void IDictionary.Remove(object key) { if (key is string) Remove((string)key); }

    void ICollection.CopyTo(Array array, int index)
    {
        foreach (KeyValuePair<string, object> pair in this)
            array.SetValue(new DictionaryEntry(pair.Key, pair.Value), index++);
    }

    IDictionaryEnumerator IDictionary.GetEnumerator() { return new Enumerator(this); }

    sealed class Enumerator : IDictionaryEnumerator
    {
        readonly JsonObject m_Owner;
        int m_Index = -1;

        public Enumerator(JsonObject owner) { m_Owner = owner; }

        public DictionaryEntry Entry
        {
            get { string key = m_Owner.m_Keys[m_Index]; return new DictionaryEntry(key, m_Owner.m_Values[key]); }
        }

        public object Key { get { return Entry.Key; } }
        public object Value { get { return Entry.Value; } }
        public object Current { get { return Entry; } }
        public bool MoveNext() { return ++m_Index < m_Owner.m_Keys.Count; }
        public void Reset() { m_Index = -1; }
    }
}
