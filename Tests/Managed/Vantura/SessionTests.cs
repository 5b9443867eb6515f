using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace VanturaTests
{
    // The session's life on real frames: starts and continuations, heartbeat, pause and resume.
    [TestFixture]
    public class SessionTests : VanturaScenario
    {
        const int MouseButtonZero = 323;

        static void Tap()
        {
            EngineProbe.SetKeyState(MouseButtonZero, true);
            Frames(1);
            EngineProbe.SetKeyState(MouseButtonZero, false);
            Frames(1);
        }

        static string StoredText(string key)
        {
            return PlayerPrefs.HasKey(key) ? PlayerPrefs.GetString(key) : null;
        }

        [Test]
        public void FreshPreferencesStartASessionAndTheHeartbeatCarriesTheTaps()
        {
            // Taps are read from the mouse in the editor (touches need the device shell).
            VanturaPlatform.Override = VanturaPlatform.WindowsEditor;
            VanturaSession session = NewSession();
            Settle();
            List<string> starts = TargetsOf("/ev/sessionStart");
            Assert.AreEqual(1, starts.Count, string.Join("\n", Targets().ToArray()));
            Assert.AreEqual("a,u,t,d,pl,ver,s,i,z", Keys(starts[0]));
            Assert.AreEqual("4711", Parameter(starts[0], "a"));
            Assert.AreEqual(session.defaultUserId, Parameter(starts[0], "u"));
            Assert.AreEqual(LocalMillisecondsText(Noon), Parameter(starts[0], "t"));
            Assert.AreEqual(StoredText(VanturaTexts.SessionIdStorageKey), Parameter(starts[0], "s"));
            Assert.AreEqual(session.instanceId.ToString(), Parameter(starts[0], "i"));
            Assert.AreEqual(UtcMilliseconds(Noon).ToString(CultureInfo.InvariantCulture), StoredText(VanturaTexts.LastReportKey),
                "a delivered report stores its UTC time");

            Tap();
            Tap();
            Tap();
            Assert.AreEqual(3, session.clicks);
            Assert.IsEmpty(TargetsOf("/ev/sessionRunning"));
            Frames((int)(60 / FrameSeconds));
            Settle();
            List<string> beats = TargetsOf("/ev/sessionRunning");
            Assert.AreEqual(1, beats.Count);
            Assert.AreEqual("a,u,t,d,pl,ver,s,i,q,c,k,x,y,m,n,b", Keys(beats[0]));
            Assert.AreEqual("1", Parameter(beats[0], "q"));
            Assert.AreEqual("3", Parameter(beats[0], "c"));
            Assert.AreEqual("3", Parameter(beats[0], "k"));
            Assert.AreEqual("60000", Parameter(beats[0], "n"));
            Assert.AreEqual(Parameter(starts[0], "t"), Parameter(beats[0], "b"));
            Assert.AreEqual(0, session.clicks);

            Tap();
            Frames((int)(60 / FrameSeconds));
            Settle();
            beats = TargetsOf("/ev/sessionRunning");
            Assert.AreEqual(2, beats.Count);
            Assert.AreEqual(new[] { "2", "1", "4" }, new[] { Parameter(beats[1], "q"), Parameter(beats[1], "c"), Parameter(beats[1], "k") });
        }

        [Test]
        public void PauseAndResumeReportAndTheHeartbeatFollowsTheResume()
        {
            VanturaSession session = NewSession();
            Settle();
            Frames(8);
            session.gameObject.SendMessage("OnApplicationPause", true);
            DateTime pausedAt = Noon;
            VanturaClock.Advance(30);
            // While paused no heartbeat runs, however much game time passes.
            Frames((int)(70 / FrameSeconds));
            session.gameObject.SendMessage("OnApplicationPause", false);
            Settle();
            List<string> pauses = TargetsOf("/ev/sessionPause");
            List<string> resumes = TargetsOf("/ev/sessionResume");
            Assert.AreEqual(1, pauses.Count);
            Assert.AreEqual(1, resumes.Count);
            Assert.IsEmpty(TargetsOf("/ev/sessionRunning"));
            Assert.AreEqual("a,u,t,d,pl,ver,s,i,b,q,c,k,x,y,m,n", Keys(pauses[0]));
            Assert.AreEqual("a,u,t,d,pl,ver,s,i,b,p,q", Keys(resumes[0]));
            Assert.AreEqual(LocalMillisecondsText(pausedAt), Parameter(pauses[0], "t"));
            Assert.AreEqual(Parameter(pauses[0], "t"), Parameter(resumes[0], "p"), "the resume carries the pause's time stamp");
            Assert.AreEqual("1", Parameter(pauses[0], "q"));
            Assert.AreEqual("1", Parameter(resumes[0], "q"));

            Frames((int)(59 / FrameSeconds));
            Settle();
            Assert.IsEmpty(TargetsOf("/ev/sessionRunning"));
            Frames((int)(2 / FrameSeconds));
            Settle();
            List<string> beats = TargetsOf("/ev/sessionRunning");
            Assert.AreEqual(1, beats.Count, "the heartbeat resumes 60 seconds after the resume");
            Assert.AreEqual("2", Parameter(beats[0], "q"));
        }

        // Minutes after the last delivered report, and whether the next start continues the session.
        [TestCase(2.0, true)]
        [TestCase(2.99, true)]
        [TestCase(4.0, false)]
        [TestCase(-10.0, false)]
        public void AStartWithinThreeMinutesContinuesTheSession(double minutesLater, bool continues)
        {
            VanturaSession first = NewSession();
            Settle();
            string sessionId = Parameter(TargetsOf("/ev/sessionStart")[0], "s");
            EndSession(first);
            Frames(1);

            VanturaClock.Advance(minutesLater * 60);
            NewSession();
            Settle();
            List<string> starts = TargetsOf("/ev/sessionStart");
            List<string> pages = TargetsOf("/ev/sessionPage");
            if (continues)
            {
                Assert.AreEqual(1, starts.Count);
                Assert.AreEqual(1, pages.Count);
                Assert.AreEqual(sessionId, Parameter(pages[0], "s"), "the stored session id is reused");
                Assert.AreEqual("a,u,t,d,pl,ver,s,i,z", Keys(pages[0]));
            }
            else
            {
                // A last report in the future (the clock went back) counts as long ago.
                Assert.AreEqual(2, starts.Count);
                Assert.IsEmpty(pages);
                Assert.AreNotEqual(sessionId, Parameter(starts[1], "s"), "a new session gets a new id");
                Assert.AreEqual(StoredText(VanturaTexts.SessionIdStorageKey), Parameter(starts[1], "s"));
            }
        }

        [Test]
        public void UnreadableStoredValuesCountAsAbsent()
        {
            PlayerPrefs.SetString(VanturaTexts.LastReportKey, "yesterday");
            PlayerPrefs.SetString(VanturaTexts.SessionIdStorageKey, "{not a number}");
            NewSession();
            Settle();
            List<string> starts = TargetsOf("/ev/sessionStart");
            Assert.AreEqual(1, starts.Count);
            long parsed;
            Assert.IsTrue(long.TryParse(Parameter(starts[0], "s"), NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out parsed));
        }

        // Without a data home every store is refused: the client says so once and goes on with
        // its values in memory; a store that works ends the run of failures.
        [Test]
        public void AStoreThatCannotBeWrittenIsSaidOnceAndTheClientGoesOn()
        {
            string blocker = Path.Combine(m_Folder, "file");
            File.WriteAllText(blocker, "not a folder");
            string blocked = Path.Combine(blocker, "prefs.json");
            EngineProbe.SetPreferencesStorePath(blocked);
            using (LogRecorder log = new LogRecorder())
            {
                NewSession(true, true);
                Settle();
                List<string> starts = TargetsOf("/ev/sessionStart");
                Assert.AreEqual(1, starts.Count);
                Assert.AreEqual(StoredText(VanturaTexts.SessionIdStorageKey), Parameter(starts[0], "s"));
                Assert.AreEqual(UtcMilliseconds(Noon).ToString(CultureInfo.InvariantCulture), StoredText(VanturaTexts.LastReportKey));
                for (int i = 0; i < 3; ++i)
                    VanturaStorage.Instance.Store("extra", i.ToString(CultureInfo.InvariantCulture));
                Assert.AreEqual("2", StoredText("extra"));
                Assert.AreEqual(1, log.Count("Could not store "), log.Joined);

                EngineProbe.SetPreferencesStorePath(Path.Combine(m_Folder, "prefs.json"));
                VanturaStorage.Instance.Store("extra", "kept");
                EngineProbe.SetPreferencesStorePath(blocked);
                VanturaStorage.Instance.Store("extra", "refused");
                VanturaStorage.Instance.Store("extra", "refused again");
                Assert.AreEqual(2, log.Count("Could not store "), log.Joined);
            }
            EngineProbe.SetPreferencesStorePath(Path.Combine(m_Folder, "prefs.json"));
            VanturaStorage.Instance.Store("extra", "done");
        }

        [Test]
        public void StartTwiceDoesNothingAndANewUserStartsAgain()
        {
            VanturaSession session = NewSession();
            VanturaSession.Start(ApplicationId);
            Settle();
            Assert.AreEqual(1, Targets().Count);
            VanturaId firstInstance = session.instanceId;

            VanturaSession.StartWithUser("someone else");
            Settle();
            List<string> targets = Targets();
            Assert.AreEqual(2, targets.Count);
            Assert.AreEqual("/ev/sessionPage", PathOf(targets[1]), "the last report was just now");
            Assert.AreEqual("someone else", Parameter(targets[1], "u"));
            Assert.AreEqual("4711", Parameter(targets[1], "a"));
            Assert.AreNotEqual(firstInstance, session.instanceId);

            // One heartbeat 60 seconds on, not two: the restart replaced the first schedule.
            Frames((int)(61 / FrameSeconds));
            Settle();
            Assert.AreEqual(1, TargetsOf("/ev/sessionRunning").Count);
        }

        [Test]
        public void LoggingOffWritesNoClientLines()
        {
            using (LogRecorder log = new LogRecorder())
            {
                NewSession();
                Settle();
                Assert.AreEqual(1, Targets().Count);
                Assert.IsFalse(log.lines.Exists(line => line.StartsWith("[12:") || line.Contains("Sending")), log.Joined);
            }
            using (LogRecorder log = new LogRecorder())
            {
                VanturaSession.Instance.loggingEnabled = true;
                VanturaSession.RecordScoreEvent(1, 2);
                Settle();
                string prefix = string.Format(CultureInfo.InvariantCulture, VanturaTexts.LogPrefixFormat, Noon.ToLocalTime());
                Assert.IsTrue(log.lines.Exists(line => line.StartsWith(prefix + "Sending ")), log.Joined);
            }
        }

        [Test]
        public void RecordsBeforeAStartAreRefused()
        {
            NewSession(false);
            Assert.IsFalse(VanturaSession.RecordScoreEvent(1, 2));
            Assert.IsFalse(VanturaSession.RecordLargeEvent(null, null, null, null, null, null, null, 5L));
            Assert.AreEqual(0, VanturaSender.Instance.QueuedCount);
            VanturaSession.Start(ApplicationId);
            Assert.IsTrue(VanturaSession.RecordScoreEvent(1, 2));
            Assert.AreEqual(2, VanturaSender.Instance.QueuedCount);
        }

        [Test]
        public void ASecondSessionDestroysItsOwnObject()
        {
            VanturaSession first = NewSession();
            GameObject second = Keep(new GameObject("Second"));
            second.AddComponent<VanturaSession>();
            Frames(1);
            Assert.IsTrue(second == null, "the second object is destroyed");
            Assert.AreSame(first, VanturaSession.Instance);
            Assert.IsTrue(first != null);
        }

        [Test]
        public void WebPlayersStartTheSessionInThePageAndSendNoPauseReports()
        {
            VanturaPlatform.Override = VanturaPlatform.WebPlayerOne;
            List<object[]> pageCalls = new List<object[]>();
            List<string> functions = new List<string>();
            VanturaPlatform.HostPageCall = (function, arguments) => { functions.Add(function); pageCalls.Add(arguments); };
            VanturaSession session = NewSession();
            Settle();
            Assert.AreEqual(new[] { VanturaTexts.WebStartFunction }, functions.ToArray());
            Assert.AreEqual(new object[] { m_Server + "/ev/", "4711", session.userId, StoredText(VanturaTexts.SessionIdStorageKey) },
                pageCalls[0]);
            Assert.AreEqual(1, TargetsOf("/ev/sessionStart").Count);

            session.gameObject.SendMessage("OnApplicationPause", true);
            session.gameObject.SendMessage("OnApplicationPause", false);
            Settle();
            Assert.IsEmpty(TargetsOf("/ev/sessionPause"));
            Assert.IsEmpty(TargetsOf("/ev/sessionResume"));
        }

        [Test]
        public void TheDefaultUserIdIsTheDevicesOwn()
        {
            // The iPhone player: the plug-in's generated id.
            VanturaSession session = NewSession(false);
            Assert.AreEqual(VanturaTexts.UserIdPrefix + m_Plugin.generatedId, session.defaultUserId);
            EndSession(session);

            // Elsewhere, or when the plug-in gives none: a UUID kept in the preferences.
            VanturaPlatform.Override = VanturaPlatform.WindowsEditor;
            string first = NewSession(false).defaultUserId;
            EndSession(VanturaSession.Instance);
            VanturaPlatform.Override = null;
            m_Plugin.generatedId = null;
            string second = NewSession(false).defaultUserId;
            StringAssert.StartsWith(VanturaTexts.UserIdPrefix, first);
            Assert.DoesNotThrow(() => new Guid(first.Substring(VanturaTexts.UserIdPrefix.Length)));
            Assert.AreEqual(first, second);
            Assert.AreNotEqual(VanturaTexts.UserIdPrefix + Application.loadedLevelName, first);
        }

        [Test]
        public void WithoutTheNativePlugInTheIdComesFromThePreferences()
        {
            VanturaPlugin.VanturaInternal.Plugin = null;
            using (LogRecorder log = new LogRecorder())
            {
                VanturaSession session = NewSession(false, true);
                StringAssert.StartsWith(VanturaTexts.UserIdPrefix, session.defaultUserId);
                Assert.IsTrue(log.Contains("_vanturaAutoGeneratedId"), "the missing entry point is logged");
            }
        }
    }
}
