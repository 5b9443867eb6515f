using System;
using System.Collections.Generic;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Records the engine's log entries through the script log callback while alive.
    public sealed class LogRecorder : IDisposable
    {
        public struct Entry
        {
            public string condition;
            public string stackTrace;
            public LogType type;
            public int threadID;
        }

        readonly List<Entry> m_Entries = new List<Entry>();
        public Action<string> onEntry;

        public LogRecorder(bool threaded = false)
        {
            if (threaded)
                Application.RegisterLogCallbackThreaded(Record);
            else
                Application.RegisterLogCallback(Record);
        }

        void Record(string condition, string stackTrace, LogType type)
        {
            lock (m_Entries)
                m_Entries.Add(new Entry { condition = condition, stackTrace = stackTrace, type = type,
                    threadID = System.Threading.Thread.CurrentThread.ManagedThreadId });
            if (onEntry != null)
                onEntry(condition);
        }

        public List<Entry> Entries
        {
            get { lock (m_Entries) return new List<Entry>(m_Entries); }
        }

        public bool Has(string condition, LogType type)
        {
            foreach (Entry entry in Entries)
                if (entry.condition == condition && entry.type == type)
                    return true;
            return false;
        }

        public int Count(string condition)
        {
            int count = 0;
            foreach (Entry entry in Entries)
                if (entry.condition == condition)
                    ++count;
            return count;
        }

        public void Dispose()
        {
            Application.RegisterLogCallback(null);
        }
    }
}
