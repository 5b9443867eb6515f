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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] KeptAcrossLevelLoads();
    }
}

namespace OrvelPluginTests
{
    // The native service plug-ins' journal and scripted states.
    static class ServicePluginProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Reset();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetJournalEnabled(bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearJournal();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] Journal();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptAuthenticatedGameService(string alias, string playerId);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddLeaderboard(string title, string identifier);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddAchievement(string identifier, string title, float percent);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptCachedInterstitial(bool cached);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool DismissInterstitial();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsInterstitialShown();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptSocialSession(string token, string permissions);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptSocialLogin(string token, string permissions);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptSocialReauthorization(bool grants);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptPushToken(string token);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptInstallationId(bool generated);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void InjectMessage(string objectName, string method, string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern long HeapInUse();
    }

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

    // Each test starts with unreachable services, an empty journal, the engine's own platform (the
    // iPhone player) and its own screen, in the invariant culture; objects it makes are removed.
    public abstract class PluginFixture
    {
        public const float Frame = 0.02f;
        CultureInfo m_Culture;
        protected readonly List<GameObject> m_Made = new List<GameObject>();

        [SetUp]
        public void StartClean()
        {
            m_Culture = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
            PluginPlatform.platformOverride = null;
            PluginScreen.Restore();
            // The game-service manager exists from the first use of its class, as in the game.
            RestKitManagerBase.initialize(typeof(GameCenterManager));
            OrvelEngineTests.EngineProbe.RunFrames(1, Frame);  // answers of earlier tests are delivered
            ServicePluginProbe.Reset();
            ServicePluginProbe.SetJournalEnabled(true);
            Started();
        }

        // A fixture's own start, after the clean start (the runner orders set-up methods by their
        // place in the assembly, not by class, so derived fixtures hook in here).
        protected virtual void Started()
        {
        }

        [TearDown]
        public void EndClean()
        {
            foreach (GameObject made in m_Made)
                if (made != null)
                    OrvelEngine.Object.DestroyImmediate(made);
            m_Made.Clear();
            PluginPlatform.platformOverride = null;
            PluginScreen.Restore();
            ServicePluginProbe.Reset();
            Thread.CurrentThread.CurrentCulture = m_Culture;
        }

        protected T Make<T>(string name) where T : Component
        {
            GameObject made = new GameObject(name);
            m_Made.Add(made);
            return made.AddComponent<T>();
        }

        // Whether a level load keeps the component's object (kept as the component or as its object).
        protected static bool KeptAcrossLevelLoads(Component component)
        {
            int[] kept = OrvelEngineTests.EngineProbe.KeptAcrossLevelLoads();
            return Array.IndexOf(kept, component.GetInstanceID()) >= 0 || Array.IndexOf(kept, component.gameObject.GetInstanceID()) >= 0;
        }

        protected static string[] Journal() { return ServicePluginProbe.Journal(); }

        protected static void Frames(int count) { OrvelEngineTests.EngineProbe.RunFrames(count, Frame); }
    }
}
