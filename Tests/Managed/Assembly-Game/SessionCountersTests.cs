using System;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // The once-a-day prompt rule over the root's configuration and the kit's wall clock.
    [TestFixture]
    public class SessionCountersTests
    {
        const string EligibleKey = "countersFlag";
        GameConfig config;

        [SetUp]
        public void UseTheRootsConfiguration()
        {
            BagWorldFixture.PrepareRoot();
            config = GameRoot.get_GameConfig();
            config.ClearSavedProgress();
            config.document.Remove(EligibleKey);
            SessionCounters.ResetLevels();
        }

        [TearDown]
        public void Forget()
        {
            config.ClearSavedProgress();
            config.document.Remove(EligibleKey);
            SessionCounters.ResetLevels();
        }

        // sessions recorded before, the decision stored before (null: none) → the decision.
        [TestCase(0, null, true)]
        [TestCase(3, null, false)]
        [TestCase(0, false, false)]
        [TestCase(5, true, true)]
        public void TheDecisionIsTakenOnceFromTheSessionsBeforeIt(int sessions, bool? stored, bool eligible)
        {
            for (int i = 0; i < sessions; ++i)
                config.AddSession(1.0f);
            if (stored.HasValue)
                config.SetSessionFlag(stored.Value);
            Assert.AreEqual(eligible, SessionCounters.Init());
            Assert.IsTrue(config.HasSessionFlag(), "the decision is stored");
            Assert.AreEqual(eligible, config.GetSessionFlag());
            config.AddSession(1.0f);
            Assert.AreEqual(eligible, SessionCounters.Init(), "a later session keeps the stored decision");
        }

        [Test]
        public void APromptNeedsFourLevelsAndADayBetween()
        {
            KitClock.SetWallClockOrigin(new DateTime(2026, 6, 1, 9, 30, 0));
            Assert.IsTrue(SessionCounters.Init());
            for (int i = 0; i < 3; ++i)
                SessionCounters.CountLevel();
            Assert.IsFalse(SessionCounters.MayPrompt(), "three levels are not enough, whatever the stored time");
            SessionCounters.CountLevel();
            Assert.IsTrue(SessionCounters.MayPrompt(), "four levels and no prompt stored yet");

            SessionCounters.MarkPrompted();
            Assert.AreEqual(0, SessionCounters.levelsThisSession);
            Assert.AreEqual(new DateTime(2026, 6, 1, 9, 0, 0), config.GetStoredDate(), "stored to the hour");
            Assert.AreEqual(0.5, SessionCounters.HoursSincePrompt(), 1e-6);

            for (int i = 0; i < 4; ++i)
                SessionCounters.CountLevel();
            KitClock.SetWallClockOrigin(new DateTime(2026, 6, 2, 8, 59, 0));
            Assert.IsFalse(SessionCounters.MayPrompt(), "less than 24 hours since the prompt");
            SessionCounters.MarkPrompted();
            Assert.AreEqual(4, SessionCounters.levelsThisSession, "no prompt, nothing reset");
            KitClock.SetWallClockOrigin(new DateTime(2026, 6, 2, 9, 0, 0));
            Assert.IsTrue(SessionCounters.MayPrompt());
        }

        [Test]
        public void AnIneligiblePlayerIsNeverPromptedAndPausingTargetZeroStartsTheCountAgain()
        {
            config.SetSessionFlag(false);
            SessionCounters.Init();
            for (int i = 0; i < 10; ++i)
                SessionCounters.CountLevel();
            Assert.IsFalse(SessionCounters.MayPrompt());

            string path = config.document.path;
            System.IO.Directory.CreateDirectory(System.IO.Path.GetDirectoryName(path));
            GameRoot.Instance.SendMessage("OnApplicationPause", true);
            GameRoot.Instance.SendMessage("OnApplicationPause", false);
            Assert.AreEqual(10, SessionCounters.levelsThisSession, "this build's target keeps the count");
            BuildInfo.OverrideForTests(0, 6, 2, 2, 2);
            try
            {
                GameRoot.Instance.SendMessage("OnApplicationPause", true);
                GameRoot.Instance.SendMessage("OnApplicationPause", false);
            }
            finally
            {
                BuildInfo.ClearOverride();
            }
            Assert.AreEqual(0, SessionCounters.levelsThisSession);
        }
    }
}
