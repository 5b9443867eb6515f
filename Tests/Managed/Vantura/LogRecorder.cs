using System;
using System.Collections.Generic;
using OrvelEngine;

namespace VanturaTests
{
    // The engine's log lines while alive, through the script log callback.
    public sealed class LogRecorder : IDisposable
    {
        public readonly List<string> lines = new List<string>();
        public readonly List<LogType> types = new List<LogType>();

        public LogRecorder()
        {
            Application.RegisterLogCallback((condition, stackTrace, type) => { lines.Add(condition); types.Add(type); });
        }

        public bool Contains(string text)
        {
            return lines.Exists(line => line.Contains(text));
        }

        public int Count(string text)
        {
            return lines.FindAll(line => line.Contains(text)).Count;
        }

        public string Joined { get { return string.Join("\n", lines.ToArray()); } }

        public void Dispose()
        {
            Application.RegisterLogCallback(null);
        }
    }
}
