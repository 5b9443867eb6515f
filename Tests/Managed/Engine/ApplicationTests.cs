using System;
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Application's answers in a process without levels in its build settings.
    [TestFixture]
    public class ApplicationTests
    {
        const string kNotInBuild = "couldn't be loaded because it has not been added to the build settings.\nTo add a level to the build settings use the menu File->Build Settings...";

        [Test]
        public void EveryLoadingFormOfAMissingLevelLogsAndAnswersNull()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Func<AsyncOperation>[] forms = {
                    () => Application.LoadLevel("Missing"), () => Application.LoadLevel(9999),
                    () => Application.LoadLevelAsync("Missing"), () => Application.LoadLevelAsync(9999),
                    () => Application.LoadLevelAdditive("Missing"), () => Application.LoadLevelAdditive(9999),
                    () => Application.LoadLevelAdditiveAsync("Missing"), () => Application.LoadLevelAdditiveAsync(9999),
                };
                foreach (Func<AsyncOperation> form in forms)
                    Assert.IsNull(form());
                Assert.AreEqual(8, log.Entries.FindAll(e => e.condition.Contains(kNotInBuild)).Count);
                Assert.AreEqual(4, log.Entries.FindAll(e => e.condition.StartsWith("Level 'Missing' (-1) ")).Count);
            }
            Assert.IsFalse(Application.isLoadingLevel);
        }

        [Test]
        public void StreamingAnswersFollowTheLevelCount()
        {
            int count = Application.levelCount;
            Assert.AreEqual(0f, Application.GetStreamProgressForLevel(-1));
            Assert.AreEqual(0f, Application.GetStreamProgressForLevel(count));
            Assert.AreEqual(1f, Application.GetStreamProgressForLevel("anything"));
            Assert.IsFalse(Application.CanStreamedLevelBeLoaded(-1));
            Assert.IsFalse(Application.CanStreamedLevelBeLoaded(count));
            Assert.IsFalse(Application.CanStreamedLevelBeLoaded("Missing"));
            Assert.AreEqual(0, Application.streamedBytes);
        }

        [Test]
        public void FixedAnswersOfThePhonePlayer()
        {
            Assert.IsFalse(Application.isEditor);
            Assert.IsTrue(Application.isNotEditor);
            Assert.IsFalse(Application.isWebPlayer);
            Assert.IsTrue(Application.isPlaying);
            Assert.AreEqual(8, Application.platform);
            Assert.IsFalse(Application.webSecurityEnabled);
            Assert.AreEqual("", Application.webSecurityHostUrl);
            Assert.AreEqual("4.2.2f1", Application.orvelVersion);
            Assert.AreEqual(Application.absoluteURL, Application.absoluteUrlAlias);
            Assert.AreEqual(SystemLanguage.English, Application.systemLanguage);
            int reachability = (int)Application.internetReachability;
            Assert.That(reachability >= 0 && reachability <= 2);
        }

        [Test]
        public void VersionNumbersCompareLikeTheVersions()
        {
            int current = Application.GetNumericOrvelVersion("4.2.2f1");
            Assert.Greater(current, Application.GetNumericOrvelVersion("4.2.1f4"));
            Assert.Less(current, Application.GetNumericOrvelVersion("4.3.0b1"));
            Assert.Greater(Application.GetNumericOrvelVersion("4.2.2f1"), Application.GetNumericOrvelVersion("4.2.2b9"));
        }

        [Test]
        public void PathsOfTheApplication()
        {
            Assert.IsTrue(Application.dataPath.EndsWith("Data"));
            Assert.AreEqual(Path.Combine(Application.dataPath, "Raw"), Application.streamingAssetsPath);
            string documents = Application.persistentDataPath;
            Assert.IsNotEmpty(documents);
            Assert.IsTrue(Directory.Exists(documents));
            string caches = Application.temporaryCachePath;
            Assert.IsNotEmpty(caches);
            Assert.IsTrue(Directory.Exists(caches));
            Assert.AreNotEqual(documents, caches);
        }

        [Test]
        public void TargetFrameRateIsStored()
        {
            int before = Application.targetFrameRate;
            try
            {
                Application.targetFrameRate = 30;
                Assert.AreEqual(30, Application.targetFrameRate);
                Application.targetFrameRate = -1;
                Assert.AreEqual(-1, Application.targetFrameRate);
            }
            finally
            {
                Application.targetFrameRate = before;
            }
        }

        [Test]
        public void ScreenshotNamesMustBePlainFileNames()
        {
            using (LogRecorder log = new LogRecorder())
            {
                foreach (string name in new[] { "../x.png", "a/b.png", "/tmp/x.png", "..", ".", "", "x\\y.png", null })
                    Application.CaptureScreenshot(name);
                Assert.AreEqual(8, log.Entries.FindAll(e => e.condition.Contains("is not a plain file name")).Count);
                Application.CaptureScreenshot("shot.png", 20);
                Assert.AreEqual(8, log.Entries.Count);
            }
        }

        [Test]
        public void CrashTestModeOneLogsAFatalErrorAndOthersNothing()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Application.CommitSuicide(1);
                Assert.AreEqual(1, log.Entries.FindAll(e => e.condition == "Intentionally caused fatal error").Count);
                Application.CommitSuicide(7);
                Application.CommitSuicide(-3);
                Assert.AreEqual(1, log.Entries.Count);
            }
        }

        [Test]
        public void ExternalCallsAreLogged()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Application.ExternalCall("f()");
                Application.ExternalCall("g();");
                Application.ExternalInvoke("h", 1, "x", null);
                Application.ExternalInvoke("k");
                string[] expected = { "External Call: f();", "External Call: g();", "External Call: h(1,\"x\",null);", "External Call: k();" };
                Assert.AreEqual(expected, log.Entries.ConvertAll(e => e.condition).ToArray());
            }
        }

        [Test]
        public void ScriptLiterals()
        {
            object[][] cases = {
                new object[] { null, "null" },
                new object[] { "a\"b\\c\nd", "\"a\\\"b\\\\c\\nd\"" },
                new object[] { 12, "12" }, new object[] { (short)-3, "-3" }, new object[] { 7u, "7" },
                new object[] { (ushort)8, "8" }, new object[] { (byte)255, "255" },
                new object[] { 1.5f, "1.5" }, new object[] { -0.25, "-0.25" },
                new object[] { '"', "\"\\\"\"" }, new object[] { 'q', "\"q\"" },
                new object[] { new List<object> { 1, "x", new int[] { 2, 3 } }, "[1,\"x\",[2,3]]" },
                new object[] { 5L, "\"5\"" }, new object[] { true, "\"True\"" },
            };
            foreach (object[] c in cases)
                Assert.AreEqual(c[1], Application.ObjectToScriptLiteral(c[0]), c[1].ToString());
            Assert.AreEqual("f(1,\"x\",null);", Application.BuildExternalInvocation("f", new object[] { 1, "x", null }));
            Assert.AreEqual("f();", Application.BuildExternalInvocation("f", new object[0]));
        }

        [Test]
        public void UserAuthorizationRequests()
        {
            Assert.IsTrue(Application.HasUserAuthorization((UserAuthorization)0));
            using (LogRecorder log = new LogRecorder())
            {
                AsyncOperation first = Application.RequestUserAuthorization(UserAuthorization.WebCam | UserAuthorization.Microphone);
                Assert.IsNotNull(first);
                if (Application.HasUserAuthorization(UserAuthorization.WebCam | UserAuthorization.Microphone))
                {
                    // Granted already (the start state): the operation is complete at once.
                    Assert.IsTrue(first.isDone);
                    return;
                }
                Assert.IsFalse(first.isDone);
                AsyncOperation second = Application.RequestUserAuthorization(UserAuthorization.WebCam);
                Assert.IsTrue(second.isDone);
                Assert.AreEqual(1, log.Entries.FindAll(e => e.condition == "A RequestUserAuthorization is already pending.").Count);
                Application.ReplyToUserAuthorizationRequest(true);
                Assert.IsTrue(first.isDone);
                Assert.IsTrue(Application.HasUserAuthorization(UserAuthorization.WebCam));
            }
        }
    }
}
