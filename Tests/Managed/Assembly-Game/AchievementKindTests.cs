using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Threading;
using NUnit.Framework;

namespace GameTests
{
    [TestFixture]
    public class AchievementKindTests : InvariantCultureGuard
    {
        // One row per kind: what a sequence of reports leaves, whether it completed, and what a
        // reset then leaves.
        struct Row
        {
            public string name;
            public Achievement achievement;
            public Action<Achievement> reports;
            public int progress;
            public bool complete;
            public int afterReset;
        }

        static Row[] Rows()
        {
            return new[] {
                new Row { name = "plain", achievement = new Achievement("plain", 5), reports = a => { a.AddProgress(2); a.AddProgress(2); }, progress = 4, afterReset = 0 },
                new Row { name = "plain complete", achievement = new Achievement("plain", 3), reports = a => { a.AddProgress(5); a.AddProgress(1); }, progress = 5, complete = true, afterReset = 5 },
                new Row { name = "best", achievement = new AchievementBest("best", 10), reports = a => { var b = (AchievementBest)a; b.ReportBest(5); b.ReportBest(3); b.ReportBest(7); }, progress = 7, afterReset = 0 },
                new Row { name = "best alt", achievement = new AchievementBestAlt("alt", 4), reports = a => { var b = (AchievementBestAlt)a; b.ReportBest(2); b.ReportBest(6); b.ReportBest(1); }, progress = 6, complete = true, afterReset = 6 },
                new Row { name = "threshold", achievement = new AchievementThreshold("thr", 3, 9), reports = a => a.AddProgress(1), progress = 1, afterReset = 0 },
                new Row { name = "event flag", achievement = new AchievementEventFlag("flag", 3, 1.0f), reports = a => { var f = (AchievementEventFlag)a; f.ReportValue(1.0f); f.ReportValue(1.5f); f.ReportValue(0.2f); }, progress = 2, afterReset = 0 },
                new Row { name = "combo", achievement = new AchievementCombo("combo", 1, 3), reports = a => { var c = (AchievementCombo)a; c.Count(); c.Count(); c.Check(); c.Count(); c.Count(); c.Count(); c.Check(); }, progress = 1, complete = true, afterReset = 1 },
                // Each check starts the progress again: a combo of target 2 never holds more than a check's worth.
                new Row { name = "combo of two", achievement = new AchievementCombo("combo2", 2, 1), reports = a => { var c = (AchievementCombo)a; c.Count(); c.Check(); c.Count(); c.Check(); }, progress = 0, afterReset = 0 },
                new Row { name = "timed", achievement = new AchievementTimed("timed", 2, 3.0f, 1.0f), reports = a => { var t = (AchievementTimed)a; t.Start(); for (int i = 0; i < 5; ++i) t.Tick(1.0f); t.Start(); t.Tick(3.0f); }, progress = 1, afterReset = 0 },
                new Row { name = "percent", achievement = new AchievementPercent("pct", 3), reports = a => { var p = (AchievementPercent)a; p.ReportPercent(100); p.ReportPercent(99.5f); p.ReportPercent(99); p.ReportPercent(100); }, progress = 1, afterReset = 0 },
            };
        }

        [Test]
        public void EachKindMovesItsProgressByItsRule()
        {
            foreach (Row row in Rows())
            {
                row.reports(row.achievement);
                Assert.AreEqual(row.progress, row.achievement.progress, row.name);
                Assert.AreEqual(row.complete, row.achievement.IsComplete(), row.name);
                row.achievement.Reset();
                Assert.AreEqual(row.afterReset, row.achievement.progress, row.name + ": completed ones keep their progress");
            }
        }

        [Test]
        public void ACheckBelowTheRequiredCountAddsNothingAndStillStartsAgain()
        {
            var combo = new AchievementCombo("combo", 2, 3);
            combo.Count();
            combo.Count();
            combo.Check();
            Assert.AreEqual(0, combo.progress);
            Assert.AreEqual(0, combo.count);
        }

        [Test]
        public void TheTimedKindWaitsOutItsGraceAndStopsWhenItCounts()
        {
            var timed = new AchievementTimed("timed", 5, 2.0f, 0.5f);
            timed.Start();
            timed.Tick(0.5f);
            Assert.AreEqual(0.0f, timed.elapsed, "the grace period passes first");
            timed.Tick(1.5f);
            timed.Restart();
            timed.Tick(1.5f);
            Assert.AreEqual(0, timed.progress, "a restart begins the run again");
            timed.Tick(0.5f);
            Assert.AreEqual(1, timed.progress);
            Assert.IsFalse(timed.running);
            timed.Start();
            timed.Reset();
            Assert.IsFalse(timed.running, "a reset stops it");
        }

        [Test]
        public void TextsShowTheTargetAndEachKindsParameter()
        {
            const string text = "%TARGET|%THRESHOLD%|%REQUIRED%|%TIME%";
            var cases = new[] {
                new { achievement = new Achievement("a", 7), formatted = "7|%THRESHOLD%|%REQUIRED%|%TIME%" },
                new { achievement = (Achievement)new AchievementThreshold("t", 4, 9), formatted = "4|9|%REQUIRED%|%TIME%" },
                new { achievement = (Achievement)new AchievementCombo("c", 2, 3), formatted = "2|%THRESHOLD%|3|%TIME%" },
                new { achievement = (Achievement)new AchievementTimed("d", 1, 60.0f, 0.0f), formatted = "1|%THRESHOLD%|%REQUIRED%|60" },
                new { achievement = (Achievement)new AchievementDayStreak("s", 5), formatted = "5|%THRESHOLD%|%REQUIRED%|%TIME%" },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.formatted, c.achievement.FormatText(text), c.achievement.id);
            Assert.AreEqual(7, Achievement.TargetPlaceholder.Length);
            Assert.AreEqual(11, AchievementThreshold.ThresholdPlaceholder.Length);
            Assert.AreEqual(10, AchievementCombo.RequiredPlaceholder.Length);
            Assert.AreEqual(6, AchievementTimed.DurationPlaceholder.Length);
        }

        [Test]
        public void TheDayStreakCountsConsecutiveDaysOnTheGameClock()
        {
            var streak = new AchievementDayStreak("streak", 5);
            Assert.IsTrue(streak.hidden);
            var days = new[] {
                new { at = new DateTime(2026, 3, 2, 21, 0, 0), progress = 1 },   // Monday
                new { at = new DateTime(2026, 3, 3, 8, 0, 0), progress = 2 },    // Tuesday
                new { at = new DateTime(2026, 3, 4, 23, 30, 0), progress = 3 },  // Wednesday
                new { at = new DateTime(2026, 3, 4, 23, 50, 0), progress = 3 },  // Wednesday again
                new { at = new DateTime(2026, 3, 6, 9, 0, 0), progress = 1 },    // Friday: a gap
                new { at = new DateTime(2026, 3, 14, 9, 0, 0), progress = 1 },   // Saturday a week later
            };
            foreach (var day in days)
            {
                KitClock.SetWallClockOrigin(day.at);
                streak.AddProgress(1);
                Assert.AreEqual(day.progress, streak.progress, day.at.ToString("R", CultureInfo.InvariantCulture));
            }
        }

        [Test]
        public void SavedProgressAndDaysReadBackUnderAnotherCulture()
        {
            using (TemporaryFolder folder = new TemporaryFolder())
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("ar-SA");
                var streak = new AchievementDayStreak("streak", 5);
                KitClock.SetWallClockOrigin(new DateTime(2026, 3, 2, 21, 0, 0));
                streak.RecordToday();
                KitClock.SetWallClockOrigin(new DateTime(2026, 3, 3, 7, 5, 9));
                streak.RecordToday();
                var best = new AchievementBest("best", 50);
                best.ReportBest(12);
                KeyValueFile doc = new KeyValueFile(folder.File("achievements.sav"));
                streak.Save(doc);
                best.Save(doc);
                Assert.IsTrue(doc.Save(false));
                Assert.AreEqual("2026-03-02T21:00:00,2026-03-03T07:05:09", doc.GetString("streak" + AchievementDayStreak.DaysSuffix));

                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                KeyValueFile reopened = new KeyValueFile(folder.File("achievements.sav"));
                var loaded = new AchievementDayStreak("streak", 5);
                loaded.Load(reopened);
                Assert.AreEqual(2, loaded.progress);
                CollectionAssert.AreEqual(streak.days, loaded.days);
                KitClock.SetWallClockOrigin(new DateTime(2026, 3, 4, 12, 0, 0));
                loaded.RecordToday();
                Assert.AreEqual(3, loaded.progress, "the streak goes on after a change of locale");
                var bestLoaded = new AchievementBest("best", 50);
                bestLoaded.Load(reopened);
                Assert.AreEqual(12, bestLoaded.progress);
            }
        }

        [Test]
        public void AProgressOfAnotherTypeIsSkippedAndTheConfiguredValueStays()
        {
            using (TemporaryFolder folder = new TemporaryFolder())
            using (GameLogLines log = new GameLogLines())
            {
                KeyValueFile doc = new KeyValueFile(folder.File("achievements.sav"));
                doc.Set("odd" + Achievement.ProgressSuffix, "seven");
                doc.Set("streak" + AchievementDayStreak.DaysSuffix, "not a date,2026-03-02T21:00:00");
                var odd = new Achievement("odd", 10) { progress = 4 };
                odd.Load(doc);
                Assert.AreEqual(4, odd.progress);
                Assert.AreEqual(1, log.Count("is not a whole number"), log.Joined);
                var streak = new AchievementDayStreak("streak", 5);
                streak.Load(doc);
                Assert.AreEqual(1, streak.days.Count, "a piece that is no date is skipped");
                var absent = new Achievement("absent", 3) { progress = 2 };
                absent.Load(doc);
                Assert.AreEqual(2, absent.progress, "a key the document lacks leaves the progress");
            }
        }
    }
}
