using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    using OrvelEngineTests;

    // The achievement manager on a component of its own, with its save file in a folder of the
    // test's own.
    [TestFixture]
    public class AchievementManagerTests
    {
        TemporaryFolder folder;
        readonly List<GameObject> made = new List<GameObject>();

        [SetUp]
        public void Start()
        {
            BagWorldFixture.PrepareRoot();
            folder = new TemporaryFolder();
            GameFiles.SetDataFolder(folder.path);
            Tracking.ResetForTests();
        }

        [TearDown]
        public void Stop()
        {
            if (YqAnimationRunner.Exists)
                YqAnimationRunner.instance.StopEverything();
            foreach (GameObject o in made)
                if (o != null)
                    Object.DestroyImmediate(o);
            made.Clear();
            GameFiles.SetDataFolder(null);
            folder.Dispose();
            BuildInfo.ClearOverride();
            Tracking.ResetForTests();
            AchievementManager.notificationsOff = false;
        }

        AchievementManager Make()
        {
            GameObject holder = new GameObject("Achievements");
            made.Add(holder);
            return holder.AddComponent<AchievementManager>();
        }

        static KeyValueFile Stored()
        {
            return new KeyValueFile(AchievementManager.SavePath());
        }

        static List<string> QueuedNames()
        {
            return new List<TrackedEvent>(Tracking.Queued()).ConvertAll(e => e.eventName);
        }

        [Test]
        public void OneInstanceOfThirtyOneThatLoadsItsSavedProgress()
        {
            KeyValueFile doc = Stored();
            doc.SetInt("multi_crush" + Achievement.ProgressSuffix, 3);
            doc.Set("bags_finished" + Achievement.ProgressSuffix, "many");
            Assert.IsTrue(doc.Save(true));

            AchievementManager manager = Make();
            Assert.AreSame(manager, AchievementManager.instance);
            Assert.AreEqual(AchievementManager.Count, manager.all.Length);
            Assert.AreEqual(AchievementManager.Count, new HashSet<Achievement>(manager.all).Count);
            Assert.IsFalse(manager.firstRun);
            Assert.AreEqual(3, manager.multiCrush.progress);
            Assert.AreEqual(0, manager.bagFinished.progress, "a progress of another type is skipped");

            Assert.AreSame(manager, AchievementManager.instance);
        }

        [Test]
        public void AMissingFileIsAFirstRunAndPacksAreCreditedByNumber()
        {
            AchievementManager manager = Make();
            Assert.IsTrue(manager.firstRun);
            manager.CreditRating(1);
            Assert.AreEqual(0, manager.ratedGame.progress);
            manager.CreditRating(2);
            Assert.AreEqual(1, manager.ratedGame.progress);

            var packs = new[] {
                new { number = 1, pair = manager.pack1Completed, perfect = manager.pack1Perfect },
                new { number = 2, pair = manager.pack2Completed, perfect = manager.pack2Perfect },
                new { number = 3, pair = manager.pack3Completed, perfect = manager.pack3Perfect },
                new { number = 7, pair = manager.pack7Completed, perfect = manager.pack7Perfect },
                new { number = 9, pair = manager.pack9Completed, perfect = manager.pack9Perfect },
                new { number = 10, pair = manager.pack10Completed, perfect = manager.pack10Perfect } };
            foreach (var p in packs)
                manager.CreditPack(p.number, p.number + 1, p.number - 1, false, false);
            foreach (int shared in new[] { 4, 5, 6, 8, 0, 11 })
                manager.CreditPack(shared, 7, 7, true, shared != 5);
            foreach (var p in packs)
            {
                Assert.AreEqual(p.number + 1, p.pair.progress, "completed levels of pack " + p.number);
                Assert.AreEqual(p.number - 1, p.perfect.progress, "perfect levels of pack " + p.number);
            }
            Assert.AreEqual(0, manager.shopsCompleted.progress, "the shop totals wait for the end of the import");
            manager.FinishImport();
            Assert.AreEqual(3, manager.shopsCompleted.progress, "packs 4, 5 and 6 all completed; 8 and others add nothing");
            Assert.AreEqual(2, manager.shopsPerfect.progress);
        }

        [Test]
        public void LevelLoadsResetByGroupAndKeepCompletedOnes()
        {
            AchievementManager manager = Make();
            manager.LevelLoaded(3);
            manager.bagCombo.progress = 0;
            manager.bagCombo.Count();
            manager.quickHands.Start();
            manager.crushedGroceries.AddProgress(4);
            manager.fullBag.resetGroup = 2;
            manager.fullBag.AddProgress(1);

            manager.LevelLoaded(3);
            Assert.IsFalse(manager.quickHands.running, "group 2 resets at every load");
            Assert.AreEqual(1, manager.bagCombo.count, "group 1 keeps on the same level");
            Assert.AreEqual(1, manager.fullBag.progress, "a completed achievement keeps its progress");

            manager.bagCombo.AddProgress(0);
            manager.LevelLoaded(4);
            Assert.AreEqual(4, manager.crushedGroceries.progress, "group 0 is never reset");
            Assert.AreEqual(4, manager.lastLevel);
            Assert.AreEqual(4, Stored().GetInt("crushed_groceries" + Achievement.ProgressSuffix), "a level load saves");
        }

        [Test]
        public void UnlocksReportQueueAndSaveAndTheHandlerKeepsTheNoticeBack()
        {
            AchievementManager manager = Make();
            var shown = new List<string>();
            manager.showNotice = a => shown.Add(a.id);
            var changed = new List<string>();
            manager.progressChanged = a => changed.Add(a.id);
            manager.unlocked = a => a == manager.everyType;

            manager.fullBag.AddProgress(1);
            manager.everyType.AddProgress(1);
            manager.multiCrush.AddProgress(5);
            CollectionAssert.AreEqual(new[] { "Achievement_full_bag", "Achievement_every_type", "Achievement_multi_crush" },
                QueuedNames(), "every unlock is reported, kept back or not");
            CollectionAssert.AreEqual(new[] { "full_bag", "multi_crush" }, manager.queue.ConvertAll(a => a.id));
            CollectionAssert.AreEqual(new[] { "full_bag", "every_type", "multi_crush" }, changed);
            CollectionAssert.AreEqual(new[] { "full_bag" }, shown, "two unlocks in one frame: the first is shown");
            manager.OnNoticeFinished();
            CollectionAssert.AreEqual(new[] { "full_bag", "multi_crush" }, shown, "then the second");
            manager.OnNoticeFinished();
            Assert.AreEqual(0, manager.queue.Count);
            Assert.AreEqual(5, Stored().GetInt("multi_crush" + Achievement.ProgressSuffix), "an unlock saves");

            AchievementManager.notificationsOff = true;
            manager.unlocked = null;
            manager.bagFinished.AddProgress(50);
            CollectionAssert.AreEqual(new[] { "full_bag", "multi_crush" }, shown, "no notice while notices are off");
        }

        [Test]
        public void TheFirstRunImportReadsTheRatingAndTheFlowsPacks()
        {
            GameFlow flow = GameRoot.get_GameFlow();
            GameConfig config = GameRoot.get_GameConfig();
            LevelPack[] savedPacks = flow.packs;
            int savedRating = config.GetRatingCount();
            try
            {
                LevelPack first = new LevelPack { packNumber = 1 };
                first.levels.Add(new LevelInfo { pack = first, wins = 2, stars = 3, bonus1 = true, bonus2 = true });
                first.levels.Add(new LevelInfo { pack = first, wins = 1, stars = 1 });
                first.levels.Add(new LevelInfo { pack = first });
                LevelPack shop = new LevelPack { packNumber = 5 };
                shop.levels.Add(new LevelInfo { pack = shop, wins = 1, stars = 3, bonus1 = true, bonus2 = true });
                LevelPack eighth = new LevelPack { packNumber = 8 };
                eighth.levels.Add(new LevelInfo { pack = eighth, wins = 1 });
                flow.packs = new[] { first, shop, eighth };
                config.SetRatingCount(2);

                AchievementManager manager = Make();
                Assert.IsTrue(manager.firstRun);
                Assert.AreEqual(1, manager.ratedGame.progress, "a stored rating state of 2 is credited");
                Assert.AreEqual(2, manager.pack1Completed.progress);
                Assert.AreEqual(1, manager.pack1Perfect.progress);
                Assert.AreEqual(1, manager.shopsCompleted.progress, "pack 5 counts towards the shop totals");
                Assert.AreEqual(1, manager.shopsPerfect.progress);
                Object.DestroyImmediate(manager.gameObject);

                // The file exists now: a later start credits nothing again.
                config.SetRatingCount(0);
                AchievementManager again = Make();
                Assert.IsFalse(again.firstRun);
                Assert.AreEqual(2, again.pack1Completed.progress, "read back, not credited twice");
            }
            finally
            {
                flow.packs = savedPacks;
                config.SetRatingCount(savedRating);
            }
        }

        [Test]
        public void AFlowWithoutPacksLoadsThemBeforeTheImport()
        {
            GameFlow flow = GameRoot.get_GameFlow();
            LevelPack[] savedPacks = flow.packs;
            string savedPath = GameFlow.CataloguePath;
            try
            {
                flow.packs = null;
                GameFlow.CataloguePath = "NoCatalogueHere";
                AchievementManager manager;
                using (GameLogLines log = new GameLogLines())
                {
                    manager = Make();
                    Assert.AreEqual(1, log.Count("no level catalogue at NoCatalogueHere"), log.Joined);
                }
                Assert.IsTrue(manager.firstRun);
                Assert.IsNotNull(flow.packs, "the flow loaded its (here empty) pack list first");
                Assert.AreEqual(0, manager.pack1Completed.progress);
            }
            finally
            {
                flow.packs = savedPacks;
                GameFlow.CataloguePath = savedPath;
            }
        }

        [Test]
        public void TitlesAndDescriptionsComeFromTheTextTableWithTheirPlaceholders()
        {
            var sheet = new LanguageSheet { sheetName = "EnglishGB", languageName = "English" };
            sheet.texts.Add(new TextEntry { key = "achievement_multi_crush_title", text = "Crush %TARGET at once" });
            sheet.texts.Add(new TextEntry { key = "achievement_heavy_bags_description", text = "%TARGET bags over %THRESHOLD%" });
            TextTable.AddSheet(sheet, true);
            try
            {
                AchievementManager manager = Make();
                Assert.AreEqual("Crush 5 at once", manager.multiCrush.GetTitle());
                Assert.AreEqual("10 bags over 9", manager.heavyBags.GetDescription());
                Assert.AreEqual("achievement_full_bag_title", manager.fullBag.GetTitle(), "a missing text shows its key");
                Assert.AreEqual(AchievementManager.GetServiceId("full_bag"), manager.fullBag.GetServiceId());
            }
            finally
            {
                TextTable.Reset();
            }
        }

        [Test]
        public void TheNotificationSlidesInHoldsAndSlidesOutForEachUnlockInTurn()
        {
            const int MainCameraTag = 5;
            EngineProbe.DefineTag(MainCameraTag, "MainCamera");
            TweenFixture.StartRunnerLoop();
            GameObject cameraObject = new GameObject("NoticeCamera");
            made.Add(cameraObject);
            // A perspective camera: its viewport points at depth 0 lie at the camera itself.
            cameraObject.AddComponent<Camera>();
            cameraObject.transform.position = new Vector3(1f, 2f, -10f);
            cameraObject.tag = "MainCamera";

            GameObject prefab = new GameObject("NoticePrefab");
            made.Add(prefab);
            prefab.transform.localPosition = new Vector3(0.5f, 2f, 3f);
            prefab.AddComponent<AchievementNotification>();

            GameObject holder = new GameObject("Achievements");
            made.Add(holder);
            holder.SetActive(false);
            AchievementManager manager = holder.AddComponent<AchievementManager>();
            manager.notificationPrefab = prefab;
            holder.SetActive(true);
            AchievementNotification notice = manager.notification;
            Assert.IsNotNull(notice, "made from the prefab");
            made.Add(notice.gameObject);

            Assert.IsFalse(notice.gameObject.activeSelf, "kept inactive until an unlock");
            var finished = new List<string>();
            manager.showNotice = a => finished.Add("show " + a.id);
            notice.title = BlockFont.NewText(made);
            var sheet = new LanguageSheet { sheetName = "EnglishGB", languageName = "English" };
            sheet.texts.Add(new TextEntry { key = "achievement_multi_crush_title", text = "AB %TARGET" });
            TextTable.AddSheet(sheet, true);

            Vector3 placed = new Vector3(1.5f, 4f, 3f);  // the top centre (1, 2) plus the prefab's place
            Assert.AreEqual(placed, notice.PlacedPosition());
            Vector3 shown = placed + new Vector3(0f, 1f, 0f), hidden = placed - new Vector3(0f, 1.5f, 0f);

            manager.fullBag.AddProgress(1);
            manager.multiCrush.AddProgress(5);
            Assert.IsTrue(notice.gameObject.activeSelf);
            Assert.AreEqual(hidden, notice.transform.localPosition, "it starts hidden");
            // Frames of 0.1 s; "between" means on the way from the hidden to the shown position.
            var cases = new[] {
                new { frames = 3, at = (Vector3?)null, between = true, queued = 2, shows = 1, what = "sliding in at 0.3 s" },
                new { frames = 7, at = (Vector3?)shown, between = false, queued = 2, shows = 1, what = "in at 1.0 s" },
                new { frames = 24, at = (Vector3?)shown, between = false, queued = 2, shows = 1, what = "held at 3.4 s" },
                new { frames = 10, at = (Vector3?)null, between = false, queued = 1, shows = 2, what = "out by 4.4 s, the second follows" },
                new { frames = 50, at = (Vector3?)hidden, between = false, queued = 0, shows = 2, what = "the second gone by 9.4 s" },
            };
            foreach (var c in cases)
            {
                EngineProbe.RunFrames(c.frames, 0.1f);
                Assert.AreEqual(c.queued, manager.queue.Count, c.what);
                Assert.AreEqual(c.shows, finished.Count, c.what);
                if (c.shows == 1)
                    Assert.AreEqual("ACHIEVEMENT_FULL_BAG_TITLE", notice.title.Text.ToUpperInvariant(),
                        c.what + ": a missing text shows its key (the block font has capitals alone)");
                Vector3 at = notice.transform.localPosition;
                if (c.at.HasValue)
                    Assert.Less((at - c.at.Value).magnitude, 1e-3f, c.what + ": " + at);
                if (c.between)
                    Assert.IsTrue(at.y > hidden.y + 0.1f && at.y < shown.y - 0.1f, c.what + ": " + at);
            }
            CollectionAssert.AreEqual(new[] { "show full_bag", "show multi_crush" }, finished);
            Assert.IsFalse(notice.gameObject.activeSelf, "an empty queue deactivates the notification");
            Assert.AreEqual("AB 5", notice.title.Text, "the second title, looked up and filled in");
            TextTable.Reset();
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);
        }

        [Test]
        public void PauseAndQuitSaveButAResumeDoesNot()
        {
            AchievementManager manager = Make();
            var cases = new[] {
                new { message = "OnApplicationPause", argument = (object)true, saves = true },
                new { message = "OnApplicationPause", argument = (object)false, saves = false },
                new { message = "OnApplicationQuit", argument = (object)null, saves = true },
            };
            int progress = 0;
            foreach (var c in cases)
            {
                int before = Stored().HasKey("crushed_groceries" + Achievement.ProgressSuffix)
                    ? Stored().GetInt("crushed_groceries" + Achievement.ProgressSuffix) : -1;
                manager.crushedGroceries.progress = ++progress;
                if (c.argument != null)
                    manager.SendMessage(c.message, c.argument);
                else
                    manager.SendMessage(c.message);
                int stored = Stored().HasKey("crushed_groceries" + Achievement.ProgressSuffix)
                    ? Stored().GetInt("crushed_groceries" + Achievement.ProgressSuffix) : -1;
                Assert.AreEqual(c.saves ? progress : before, stored, c.message + " " + c.argument);
            }
        }

        // A save file that cannot be written (the disk full) fails at every save: each run of
        // failures is said once, by the file's writer alone, the progress stays in memory, and the
        // first save that works says so once.
        [Test]
        public void ARunOfFailedSavesIsLoggedOnceAndItsEndOnce()
        {
            AchievementManager manager = Make();
            string path = AchievementManager.SavePath();
            string blocker = path + AtomicFile.TemporarySuffix;
            for (int run = 0; run < 2; ++run)
            {
                System.IO.Directory.CreateDirectory(blocker);
                using (GameLogLines log = new GameLogLines())
                {
                    for (int i = 1; i <= 3; ++i)
                    {
                        manager.crushedGroceries.progress = 10 * run + i;
                        manager.Save();
                    }
                    Assert.AreEqual(1, log.Count("Could not write " + path), log.Joined);
                    Assert.AreEqual(1, log.lines.Count, log.Joined);
                }
                System.IO.Directory.Delete(blocker);
                using (GameLogLines log = new GameLogLines())
                {
                    manager.Save();
                    manager.crushedGroceries.progress = 10 * run + 5;
                    manager.Save();
                    Assert.AreEqual(new[] { "Writing " + path + " works again" }, log.lines.ToArray());
                }
                Assert.AreEqual(10 * run + 5, Stored().GetInt("crushed_groceries" + Achievement.ProgressSuffix));
            }
        }

        [Test]
        public void TheServiceReportLeavesHiddenIncompleteOnesOut()
        {
            BuildInfo.OverrideForTests(1, 6, 2, 2, 2);
            AchievementManager manager = Make();
            manager.crushedGroceries.AddProgress(25);
            manager.dayStreak.progress = 2;
            manager.bestScore.progress = 1000000;
            Dictionary<string, double> report = manager.BuildServiceReport();
            string prefix = GameResources.get_Settings() != null ? GameResources.get_Settings().idPrefix : "";
            Assert.AreEqual(25.0, report[prefix + ".crushed_groceries"], 1e-9);
            Assert.AreEqual(100.0, report[prefix + ".best_score"], "a complete hidden one is reported");
            Assert.IsFalse(report.ContainsKey(prefix + ".day_streak"));
            Assert.IsFalse(report.ContainsKey(prefix + ".rated_game"));
            Assert.AreEqual(AchievementManager.Count - 3, report.Count, "the incomplete day streak, percent and rating ones are hidden");
        }

        [Test]
        public void ServiceIdsByBuildConstants()
        {
            string prefix = (GameResources.get_Settings() != null ? GameResources.get_Settings().idPrefix : "") + ".";
            var cases = new[] {
                new { target = 0, sub = 6, variant = 2, id = "full_bag", prefixed = true },
                new { target = 1, sub = 1, variant = 2, id = "full_bag", prefixed = true },
                new { target = 4, sub = 6, variant = 3, id = "full_bag", prefixed = true },
                new { target = 4, sub = 6, variant = 2, id = "full_bag", prefixed = false },
                new { target = 1, sub = 6, variant = 2, id = "full_bag", prefixed = true },
                new { target = 1, sub = 6, variant = 2, id = "COM.orvel.bagtheshopping.gc.x", prefixed = false },
                new { target = 1, sub = 6, variant = 2, id = "grp.orvel.BAGtheshopping.a7", prefixed = false },
                new { target = 0, sub = 6, variant = 2, id = "grp.orvel.bagtheshopping.a7", prefixed = true } };
            foreach (var c in cases)
            {
                BuildInfo.OverrideForTests(c.target, c.sub, c.variant, 2, 2);
                Assert.AreEqual(c.prefixed ? prefix + c.id : c.id, AchievementManager.GetServiceId(c.id),
                    c.target + "/" + c.sub + "/" + c.variant + " " + c.id);
            }
        }
    }
}
