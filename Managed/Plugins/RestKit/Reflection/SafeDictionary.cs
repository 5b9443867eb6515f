using System.Collections;
using System.Collections.Generic;

namespace Kelvane.Reflection
{
    // A dictionary that any thread may add to and read from. The first value added for a key
    // stays; later adds of the same key are ignored.
    //
    // Adds take the lock and publish a new copy of the table; readers never lock and always see
    // one complete table (the reference is swapped whole), so a read racing an add can miss the
    // new key but never sees a table half way through growing. The tables here (member maps of
    // the classes a game encodes) are small and written once per class, so the copies cost
    // nothing that matters.
    public sealed class SafeDictionary<TKey, TValue> : IEnumerable<KeyValuePair<TKey, TValue>>
    {
        readonly object m_Padlock = new object();
        volatile Dictionary<TKey, TValue> m_Table = new Dictionary<TKey, TValue>();

        public bool TryGetValue(TKey key, out TValue value)
        {
            return m_Table.TryGetValue(key, out value);
        }

        public bool ContainsKey(TKey key)
        {
            return m_Table.ContainsKey(key);
        }

        public TValue this[TKey key]
        {
            get { return m_Table[key]; }
        }

        public int Count
        {
            get { return m_Table.Count; }
        }

        public ICollection<TKey> Keys
        {
            get { return m_Table.Keys; }
        }

        // Adds the pair unless the key is present; true when this call added it.
        public bool Add(TKey key, TValue value)
        {
            lock (m_Padlock)
            {
                if (m_Table.ContainsKey(key))
                    return false;
                Dictionary<TKey, TValue> grown = new Dictionary<TKey, TValue>(m_Table);
                grown.Add(key, value);
                m_Table = grown;
                return true;
            }
        }

        // The value stored for the key: the one given when the key was new, else the earlier one.
        public TValue GetOrAdd(TKey key, TValue value)
        {
            lock (m_Padlock)
            {
                TValue existing;
                if (m_Table.TryGetValue(key, out existing))
                    return existing;
                Add(key, value);
                return value;
            }
        }

        public IEnumerator<KeyValuePair<TKey, TValue>> GetEnumerator()
        {
            return m_Table.GetEnumerator();
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            return GetEnumerator();
        }
    }
}
