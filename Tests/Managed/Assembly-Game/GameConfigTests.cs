using System;
using System.IO;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    [TestFixture]
    public class GameConfigTests
    {
        TemporaryFolder folder;
        GameConfig config;
        LevelPack[] savedPacks;

        [SetUp]
        public void OpenFreshDocument()
        {
            BagWorldFixture.PrepareRoot();
            savedPacks = GameRoot.get_GameFlow().packs;
            folder = new TemporaryFolder();
            GameFiles.SetDataFolder(folder.path);
            config = new GameConfig("Progress");
        }

        [TearDown]
        public void Close()
        {
            GameRoot.get_GameFlow().packs = savedPacks;
            GameConfig.utcNow = () => KitClock.Now.ToUniversalTime();
            GameFiles.SetDataFolder(null);
            folder.Dispose();
        }

        static LevelPack PackOf(int number, int levels)
        {
            LevelPack pack = new LevelPack();
            pack.packNumber = number;
            for (int i = 0; i < levels; ++i)
                pack.levels.Add(new LevelInfo { pack = pack });
            return pack;
        }

        [Test]
        public void AFreshInstallReadsTheDefaultsAndStoresOnlyTheStoredOnes()
        {
            Assert.AreEqual(folder.File("Progress.txt"), config.document.path);
            Assert.IsTrue(config.GetSoundSetting());
            Assert.IsFalse(config.document.HasKey("sound"), "the sound default is not stored");
            Assert.AreEqual(GameConfig.DefaultLanguage, config.GetLanguageOrDefault());
            Assert.AreEqual(GameConfig.DefaultLanguage, config.document.GetString("language"), "the default language is stored");
            Assert.AreEqual(0, config.GetLaunchCount());
            Assert.AreEqual(0, config.GetSessionCount());
            Assert.AreEqual(0.0f, config.GetRatingTime());
            Assert.IsTrue(config.GetSocialFlag());
            Assert.AreEqual(new DateTime(1900, 1, 1), config.GetStoredDate());
            Assert.IsFalse(config.IsLevelUnlocked(GameConfig.LevelKey(1, 3)));
            GameRoot.get_GameFlow().packs = new LevelPack[0];
            Assert.AreEqual(0, config.GetTotalStars());
            Assert.AreEqual(0, config.GetTotalBonus());
        }

        // Each row: stored stars, bonus 1, bonus 2, then the new result's stars, bonus 1, bonus 2,
        // then the expected stored stars, total stars, stored bonus flags and total bonus marks.
        [TestCase(1, false, false, 3, false, false, 3, 3, false, false, 0, TestName = "three stars over one add two")]
        [TestCase(3, false, false, 1, false, false, 3, 3, false, false, 0, TestName = "fewer stars change nothing")]
        [TestCase(2, true, false, 2, false, true, 2, 2, true, true, 2, TestName = "a stored bonus stays, each counts once")]
        [TestCase(0, false, false, 2, true, true, 2, 2, true, true, 2, TestName = "both bonus flags at once")]
        public void SavingALevelResultOnlyImprovesTheStoredValues(int oldStars, bool oldB1, bool oldB2, int stars, bool b1, bool b2,
            int storedStars, int totalStars, bool storedB1, bool storedB2, int totalBonus)
        {
            LevelPack pack = PackOf(5, 1);
            LevelInfo level = pack.levels[0];
            level.stars = oldStars;
            level.bonus1 = oldB1;
            level.bonus2 = oldB2;
            config.SaveLevelResult(level);
            level.stars = stars;
            level.bonus1 = b1;
            level.bonus2 = b2;
            level.wins = 4;
            level.bestScore = 120;
            config.SaveLevelResult(level);
            config.SaveLevelResult(level);

            LevelInfo read = new LevelInfo { pack = pack };
            pack.levels[0] = read;
            config.LoadLevelResult(read);
            Assert.AreEqual(storedStars, read.stars);
            Assert.AreEqual(storedB1, read.bonus1);
            Assert.AreEqual(storedB2, read.bonus2);
            Assert.AreEqual(4, read.wins);
            Assert.AreEqual(120, read.bestScore);
            Assert.AreEqual(totalStars, config.GetStoredTotalStars());
            Assert.AreEqual(totalBonus, config.GetStoredTotalBonus());
        }

        [Test]
        public void ClearingTheProgressKeepsOnlyTheDocumentName()
        {
            config.SetSoundSetting(false);
            config.SetPackUnlocked(2, true);
            config.IncrementLaunchCount();
            config.ClearSavedProgress();
            Assert.AreEqual(1, config.document.entries.Count);
            KeyValueFile reread = new KeyValueFile(config.document.path);
            Assert.AreEqual(1, reread.entries.Count);
            Assert.AreEqual("Progress", reread.GetString("documentName"));
        }

        [Test]
        public void TheFirstLaunchIsStampedOnTheGameClock()
        {
            DateTime local = new DateTime(2026, 3, 1, 12, 0, 0, DateTimeKind.Local);
            KitClock.SetWallClockOrigin(local);
            config.StampFirstLaunchTime();
            int expected = (int)(local.ToUniversalTime() - new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc)).TotalSeconds;
            Assert.That(config.GetFirstLaunchTime(), Is.InRange(expected, expected + 1));
        }

        [Test]
        public void WhatIsSavedReadsBackInANewDocument()
        {
            GameConfig.utcNow = () => new DateTime(2026, 3, 1, 12, 0, 0, DateTimeKind.Utc);
            config.StampFirstLaunchTime();
            config.SetLanguage("German");
            config.SetSoundSetting(false);
            config.AddSession(90.5f);
            config.SetLevelUnlocked(GameConfig.LevelKey(3, 7), true);
            config.ResetRatingState(3600.0f, 8, 2);
            config.SetStoredDate(new DateTime(2025, 12, 24, 18, 30, 0));
            config.Save();

            GameConfig next = new GameConfig("Progress");
            Assert.AreEqual(1772366400, next.GetFirstLaunchTime());
            Assert.AreEqual("German", next.GetLanguageOrDefault());
            Assert.IsFalse(next.GetSoundSetting());
            Assert.AreEqual(1, next.GetSessionCount());
            Assert.AreEqual(90.5f, next.GetTotalPlayTime());
            Assert.IsTrue(next.IsLevelUnlocked(GameConfig.LevelKey(3, 7)));
            Assert.AreEqual(3600.0f, next.GetRatingTime());
            Assert.AreEqual(8, next.GetRatingValueA());
            Assert.AreEqual(2, next.GetRatingValueB());
            Assert.AreEqual(new DateTime(2025, 12, 24, 18, 0, 0), next.GetStoredDate());
        }

        [Test]
        public void AValueOfAnotherTypeIsLoggedAndReadAsTheDefault()
        {
            KeyValueFile damaged = new KeyValueFile(folder.File("Damaged.txt"));
            damaged.Set("sound", "loud");
            damaged.Set("launches", true);
            damaged.Set("language", 4);
            damaged.Set("1-0_stars", "three");
            damaged.Save(true);
            using (GameLogLines log = new GameLogLines())
            {
                GameConfig read = new GameConfig("Damaged");
                Assert.IsTrue(read.GetSoundSetting());
                Assert.AreEqual(0, read.GetLaunchCount());
                Assert.AreEqual(GameConfig.DefaultLanguage, read.GetLanguageOrDefault());
                LevelPack pack = PackOf(1, 1);
                read.LoadLevelResult(pack.levels[0]);
                Assert.AreEqual(0, pack.levels[0].stars);
                foreach (string key in new[] { "\"sound\"", "\"launches\"", "\"language\"", "\"1-0_stars\"" })
                    Assert.AreEqual(1, log.Count(key), key + " is named once:\n" + log.Joined);
            }
        }

        [Test]
        public void ADocumentThatDoesNotParseIsKeptBesideTheNewOne()
        {
            string path = folder.File("Progress.txt");
            File.WriteAllText(path, "not a save file at all");
            using (new GameLogLines())
            {
                GameConfig read = new GameConfig("Progress");
                read.SetSoundSetting(false);
                read.Save();
            }
            Assert.AreEqual("not a save file at all", File.ReadAllText(path + KeyValueFile.UnreadCopySuffix));
            Assert.IsFalse(new GameConfig("Progress").GetSoundSetting());
        }

        [Test]
        public void TheProgressSummaryReportsWhatRemainsOfTheRequirement()
        {
            LevelPack pack = PackOf(6, 9);
            for (int i = 0; i < 9; ++i)
                pack.levels[i].stars = i < 7 ? 3 : 2;
            pack.levels[0].bonus1 = true;
            GameRoot.get_GameFlow().packs = new[] { pack };
            Assert.AreEqual(25, config.GetTotalStars());
            Assert.AreEqual(1, config.GetTotalBonus());
            int remaining = config.RemainingFor(true, 30);
            Assert.AreEqual(5, remaining);
            Assert.AreEqual("Collect 5 more stars", GameConfig.ComposeSummaryMessage("Collect {count} more {currency}", remaining, "stars"));
            Assert.AreEqual(2, config.RemainingFor(false, 3));
        }

        // A locked level or pack asks for stars when it names any, else for bonus goals, and for
        // nothing when it names neither above 0 (-1 is "none given").
        [TestCase(3, -1, true, true, 3)]
        [TestCase(3, 2, true, true, 3)]
        [TestCase(-1, 2, true, false, 2)]
        [TestCase(0, 2, true, false, 2)]
        [TestCase(0, 0, false, false, 0)]
        [TestCase(-1, 0, false, false, 0)]
        [TestCase(-1, -1, false, false, -1)]
        public void ARequirementIsStarsWhenAnyAreAskedElseBonusGoals(int stars, int bonus, bool asks, bool byStars,
            int required)
        {
            bool inStars;
            int amount;
            Assert.AreEqual(asks, GameConfig.RequirementOf(stars, bonus, out inStars, out amount));
            Assert.AreEqual(byStars, inStars);
            Assert.AreEqual(required, amount);
        }
    }
}

namespace GameTests
{
    [TestFixture]
    public class RatingTests
    {
        GameConfig config;
        string savedVersion;

        [SetUp]
        public void FreshAnswers()
        {
            BagWorldFixture.PrepareRoot();
            config = GameRoot.get_GameConfig();
            config.ClearSavedProgress();
            savedVersion = GameResources.get_Settings().versionText;
            GameResources.get_Settings().versionText = "1.0";
            Tracking.sessionStart = Tracking.Now();
        }

        [TearDown]
        public void Restore()
        {
            GameResources.get_Settings().versionText = savedVersion;
            BuildInfo.ClearOverride();
            config.ClearSavedProgress();
        }

        void Played(int sessions, float hours)
        {
            for (int i = 0; i < sessions; ++i)
                config.AddSession(hours * 3600.0f / sessions);
        }

        [TestCase(15, 3.0f, -1, TestName = "after Later, 15 sessions and 3 hours ask nothing")]
        [TestCase(16, 3.0f, 0, TestName = "after Later, 16 sessions ask")]
        [TestCase(2, 4.5f, 0, TestName = "after Later, 4 hours ask")]
        [TestCase(30, 1.5f, -1, TestName = "after Later, the two-hour gap comes first")]
        public void AnswerLaterWaitsForMoreSessionsOrTime(int sessions, float hours, int text)
        {
            config.SetRatingCount((int)RatingChoice.Later);
            Played(sessions, hours);
            Assert.AreEqual(text, RatingManager.Evaluate(true, false, false));
        }

        [Test]
        public void ADeferredCallOnlyMarksThePromptDue()
        {
            Played(1, 1.5f);
            Assert.AreEqual(-1, RatingManager.Evaluate(false, false, false), "no good result");
            Assert.AreEqual(-1, RatingManager.Evaluate(true, true, false), "neither 8 sessions nor 2 hours");
            Assert.AreEqual(-1, RatingManager.Evaluate(true, true, true));
            Assert.IsTrue(config.GetRatingDone());
            Assert.AreEqual(0, config.GetRatingValueB(), "nothing was shown");
            Assert.AreEqual(0, RatingManager.Evaluate(true, false, false), "the due flag asks at the next good result");
            Assert.IsFalse(config.GetRatingDone());
            Assert.AreEqual(1, config.GetRatingValueB());
            Assert.AreEqual(1, config.GetRatingValueA());
        }

        [Test]
        public void AfterRatingOnlyANewVersionAsksWithItsOwnText()
        {
            Played(40, 10.0f);
            config.ResetRatingState(0.0f, 0, 1);
            RatingManager.Rate();
            Assert.AreEqual((int)RatingChoice.Rated, config.GetRatingCount());
            Assert.AreEqual(-1, RatingManager.Evaluate(true, true, false));
            GameResources.get_Settings().versionText = "1.1";
            Assert.AreEqual(2, RatingManager.Evaluate(true, true, false));
            RatingManager.Later((int)RatingChoice.Rated);
            Assert.AreEqual((int)RatingChoice.Rated, config.GetRatingCount(), "a later answer keeps the rating");
        }

        [TestCase(7)]
        [TestCase(9)]
        [TestCase(14)]
        [TestCase(15)]
        public void SomeStoresNeverAsk(int store)
        {
            Played(40, 10.0f);
            BuildInfo.OverrideForTests(store, 6, 2, 2, 2);
            Assert.AreEqual(-1, RatingManager.Evaluate(true, true, false));
        }
    }
}
