using System;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The test runner's probes this assembly uses, under the names the runner binds them by.
    static class EngineProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFrames(int count, float seconds);
    }
}

namespace RestKitTests
{
    // The engine's log lines while alive, through the script log callback.
    public sealed class LogLines : IDisposable
    {
        public readonly List<string> lines = new List<string>();
        public readonly List<LogType> types = new List<LogType>();

        public LogLines()
        {
            Application.RegisterLogCallback((condition, stackTrace, type) => { lines.Add(condition); types.Add(type); });
        }

        public int Count(string text) { return lines.FindAll(line => line.Contains(text)).Count; }
        public string Joined { get { return string.Join("\n", lines.ToArray()); } }

        public void Dispose() { Application.RegisterLogCallback(null); }
    }

    // Every fixture runs in the invariant culture unless a test says otherwise.
    public abstract class InvariantCultureFixture
    {
        CultureInfo m_Culture;

        [SetUp]
        public void PinCulture()
        {
            m_Culture = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
        }

        [TearDown]
        public void RestoreCulture()
        {
            Thread.CurrentThread.CurrentCulture = m_Culture;
        }
    }
}
