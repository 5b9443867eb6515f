using System.Collections;
using System.Collections.Generic;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    [TestFixture]
    public class TapTargetTests : BagWorldFixture
    {
        TapTarget target;
        TestControl control;
        SpriteText count;
        GameObject highlightTemplate;
        GameObject savedHighlight;

        [SetUp]
        public void MakeButton()
        {
            UIPrefabLibrary library = GameResources.get_UIPrefabs();
            savedHighlight = library.finishHighlightPrefab;
            highlightTemplate = Keep(new GameObject("HighlightTemplate"));
            highlightTemplate.AddComponent<FixedRule>();
            library.finishHighlightPrefab = highlightTemplate;
            GameObject button = Keep(new GameObject("DoneButton"));
            control = button.AddComponent<TestControl>();
            target = button.AddComponent<TapTarget>();
            GameObject label = new GameObject("Count");
            label.transform.parent = button.transform;
            count = label.AddComponent<SpriteText>();
            target.countLabel = count;
            mode.goal = Keep(new GameObject("Goal")).AddComponent<RecordingGoal>();
            Frames(1);
        }

        [TearDown]
        public void RestoreLibrary()
        {
            GameResources.get_UIPrefabs().finishHighlightPrefab = savedHighlight;
            foreach (Object o in Object.FindObjectsOfType(typeof(FixedRule)))
                if (((Component)o).gameObject.name.StartsWith("HighlightTemplate("))
                    Object.DestroyImmediate(((Component)o).gameObject);
        }

        static void Raise(GameEventKind kind, object payload)
        {
            EventDispatcher.Raise(new EventBase((int)kind, payload));
        }

        int Highlights()
        {
            int n = 0;
            foreach (Object o in Object.FindObjectsOfType(typeof(FixedRule)))
                if (((Component)o).gameObject.name.StartsWith("HighlightTemplate("))
                    ++n;
            return n;
        }

        [Test]
        public void TheFillSignalArmsOnceAndClosingDims()
        {
            Assert.IsFalse(control.controlEnabled, "disarmed from the start");
            Assert.AreEqual(TapTarget.DisarmedTextAlpha, count.color.a, 1e-6f);
            Raise(GameEventKind.BagFillReached, 40.0f);
            Raise(GameEventKind.BagFillReached, 60.0f);
            Assert.IsTrue(control.controlEnabled);
            Assert.AreEqual(1.0f, count.color.a, 1e-6f);
            Assert.AreEqual(1, Highlights(), "a second signal makes no second highlight");
            Raise(GameEventKind.BagClosing, bag.info);
            Frames(1);
            Assert.IsFalse(control.controlEnabled);
            Assert.AreEqual(0, Highlights());
        }

        [Test]
        public void ATapFinishesTheBagUnlessItIsAlreadyFinishing()
        {
            Place(1, 2, 0);
            Raise(GameEventKind.BagFillReached, 40.0f);
            mode.playState = 2;
            POINTER_INFO tap = new POINTER_INFO { kind = (int)PointerEventKind.Tap };
            target.OnTap(ref tap);
            Assert.IsFalse(bag.closing, "ignored while the bag is being finished");
            Assert.IsTrue(control.controlEnabled);

            mode.playState = 1;
            POINTER_INFO press = new POINTER_INFO { kind = (int)PointerEventKind.Press };
            target.OnTap(ref press);
            Assert.IsFalse(bag.closing, "only taps act");

            QOB_Grocery held = MakeGrocery(2, 0, 0);
            held.SetState(QOB_Grocery.StateOnBelt);
            drag.BeginDrag(held);
            Assert.IsTrue(drag.IsDragging());
            control.TakePointer(tap);
            Assert.IsFalse(drag.IsDragging(), "the dragged grocery is dropped first");
            Assert.IsTrue(bag.closing);
            Assert.AreEqual(2, mode.playState);
            Assert.IsFalse(control.controlEnabled);
        }

        [Test]
        public void TheBagCountTurnsRedPastTheLimitUntilTheNextDelivery()
        {
            target.SetBagLimit(3);
            for (int i = 0; i < 2; ++i)
                Raise(GameEventKind.BagFinished, bag.info);
            Assert.AreEqual(3, target.bagNumber);
            Assert.AreEqual(1.0f, count.color.g);
            Raise(GameEventKind.BagFinished, bag.info);
            Assert.AreEqual(4, target.bagNumber);
            Assert.AreEqual(new Color(1, 0, 0, TapTarget.DisarmedTextAlpha), count.color);
            Raise(GameEventKind.BagFinished, bag.info);
            Assert.AreEqual(new Color(1, 0, 0, TapTarget.DisarmedTextAlpha), count.color, "red until the next delivery");
            Raise(GameEventKind.RandomEventStarted, null);
            Assert.AreEqual(1, target.bagNumber);
            Assert.AreEqual(new Color(1, 1, 1, TapTarget.DisarmedTextAlpha), count.color);
        }

        [Test]
        public void TheGridsAutomaticTapDoesNothingWhileDisarmed()
        {
            Place(1, 2, 0);
            target.TriggerTap();
            Assert.IsFalse(bag.closing);
            Raise(GameEventKind.BagFillReached, 100.0f);
            target.TriggerTap();
            Assert.IsTrue(bag.closing);
        }
    }

    [TestFixture]
    public class SimpleModeTests : BagWorldFixture
    {
        RandomEventTrigger trigger;

        T Mode<T>() where T : SimpleGameMode
        {
            T made = Keep(new GameObject(typeof(T).Name)).AddComponent<T>();
            made.bag = bag;
            made.bagGrid = grid;
            trigger = Keep(new GameObject("Delivery")).AddComponent<RandomEventTrigger>();
            made.eventTriggers = new[] { trigger };
            made.eventInfos = new RuleEventInfo[1];
            return made;
        }

        [TearDown]
        public void BackToTheWorldsMode()
        {
            GameRoot.get_GameFlow().gameMode = mode;
        }

        [Test]
        public void ModeDEndsWithTheFirstFinishedBag()
        {
            GameModeD d = Mode<GameModeD>();
            Frames(2);
            d.StartCoroutine(d.PlayRoutine());
            Assert.AreEqual(1, d.playState);
            Assert.IsFalse(d.ShouldSpawnNextBag());
            Assert.IsTrue(d.IsPlayOver(), "nothing to deliver and no belt");
            Frames(3);
            Assert.IsFalse(d.finished);
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, bag.info));
            Assert.IsTrue(d.finished);
            Frames(2);
            Assert.AreSame(trigger.ruleEvent, d.eventInfos[0], "the delivery's record is kept");
        }

        [Test]
        public void ModeBWithoutTheSettleSignalAnnouncesTheFillOnceAndWaitsForTheBag()
        {
            GameModeB b = Mode<GameModeB>();
            b.finishOnSignal = false;
            Frames(2);
            using (EventJournal journal = new EventJournal())
            {
                b.StartCoroutine(b.PlayRoutine());
                Frames(10);
                Assert.AreEqual(1, journal.OfKind(9).Count);
                Assert.IsTrue(b.waitingForBagEnd);
                Assert.IsFalse(b.finished);
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, bag.info));
                Assert.IsTrue(b.finished);
                Frames(2);
                Assert.AreEqual(1, journal.OfKind(9).Count);
                Assert.AreEqual(1, journal.OfKind(14).Count, "the delivery completes");
            }
        }

        // The timed achievement of the grocery-count goal (goal kind 5) runs while mode B plays,
        // starts over at every crushed or lost grocery and is earned once a run lasts its length.
        [Test]
        public void ModeBTimesItsGroceryGoalAndStartsTheRunOverAtACrushOrALoss()
        {
            TemporaryFolder folder = new TemporaryFolder();
            GameFiles.SetDataFolder(folder.path);
            float savedDuration = 60f;
            System.Action<Achievement> savedChanged = null;
            List<string> reported = new List<string>();
            Tracking.ResetForTests();
            try
            {
                AchievementManager manager = AchievementManager.instance;
                if (manager == null)
                    manager = Keep(new GameObject("Achievements")).AddComponent<AchievementManager>();
                AchievementTimed timed = manager.quickHands;
                savedChanged = manager.progressChanged;
                manager.progressChanged = a => reported.Add(a.id);
                savedDuration = timed.duration;
                timed.duration = 0.5f;
                timed.progress = 0;
                timed.Stop();
                System.Action<int> play = goalKind =>
                {
                    GameModeB b = Mode<GameModeB>();
                    b.goalKind = goalKind;
                    trigger.items.Add(MakeGrocery(1, 0, 0).gameObject);
                    Frames(2);
                    b.StartCoroutine(b.PlayRoutine());
                    Frames(6);
                };
                play(5);
                Assert.IsTrue(timed.running, "play starts the run");
                Assert.Greater(timed.elapsed, 0.05f, "and it grows while playing");
                QOB_Grocery crushed = MakeGrocery(2, 0, 0), lost = MakeGrocery(3, 0, 0);
                EventDispatcher.Raise(new GroceryCrushedEvent(crushed.record));
                Assert.AreEqual(0.0f, timed.elapsed, "a crush starts the run over");
                Frames(6);
                Assert.Greater(timed.elapsed, 0.05f);
                EventDispatcher.Raise(new GroceryLostEvent(lost.record));
                Assert.AreEqual(0.0f, timed.elapsed, "so does a loss");
                Assert.IsFalse(timed.IsComplete());
                Frames(40);
                Assert.IsTrue(timed.IsComplete(), "a run of its length earns it");
                CollectionAssert.Contains(reported, manager.quickHands.id, "and reported");
                Assert.IsFalse(timed.running);

                // Another goal kind neither starts it nor starts it over.
                timed.progress = 0;
                play(1);
                Assert.IsFalse(timed.running);
            }
            finally
            {
                if (AchievementManager.instance != null)
                {
                    AchievementManager.instance.progressChanged = savedChanged;
                    AchievementManager.instance.quickHands.duration = savedDuration;
                    AchievementManager.instance.quickHands.progress = 0;
                    AchievementManager.instance.quickHands.Stop();
                }
                GameFiles.SetDataFolder(null);
                folder.Dispose();
                Tracking.ResetForTests();
            }
        }

        [Test]
        public void ModeBFailsOnTheBagPastItsLimit()
        {
            GameModeB b = Mode<GameModeB>();
            b.belt = Keep(new GameObject("Belt")).AddComponent<ConveyorBelt>();
            b.belt.gameObject.SetActive(false);
            LevelEventRule limit = Keep(new GameObject("BagLimit")).AddComponent<LevelEventRule>();
            limit.kind = 1;
            limit.triggerAction = 2;
            b.rules = new GameRule[] { limit };
            HudCounter counter = Keep(new GameObject("Objective")).AddComponent<HudCounter>();
            b.objective = counter;
            Frames(2);
            b.eventTrigger = trigger;
            b.playState = 1;
            for (int i = 0; i < 3; ++i)
            {
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, bag.info));
                Frames(1);
                Assert.IsTrue(b.passed, "bag " + (i + 1));
            }
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, bag.info));
            Frames(2);
            Assert.IsFalse(b.passed);
            Assert.AreSame(limit, b.failedRule);
            Assert.IsTrue(b.finished, "the limit's action ends play");
        }

        [Test]
        public void ModeCEndsOnlyWhenBagDeliveryAndBeltAreEmpty()
        {
            GameModeC c = Mode<GameModeC>();
            QOB_Grocery pending = MakeGrocery(1, 0, 0);
            trigger.items.Add(pending.gameObject);
            trigger.queue = new List<GameObject>(trigger.items);
            bag.info.records.Add(new GroceryRecord());
            Frames(2);
            c.StartCoroutine(c.PlayRoutine());
            Frames(3);
            Assert.IsFalse(c.finished, "a grocery to deliver and one in the bag");
            trigger.queue.Clear();
            Frames(3);
            Assert.IsFalse(c.finished, "the bag still holds one");
            bag.info.records.Clear();
            Frames(2);
            Assert.IsTrue(c.finished);
        }
    }

    [TestFixture]
    public class SmallServiceTests
    {
        readonly List<string> opened = new List<string>();

        [SetUp]
        public void CatchLinks()
        {
            BagWorldFixture.PrepareRoot();
            opened.Clear();
            ExternalLinks.opener = url => opened.Add(url);
        }

        [TearDown]
        public void ReleaseLinks()
        {
            ExternalLinks.opener = Application.OpenURL;
            Time.timeScale = 1;
        }

        [Test]
        public void MailFieldsCarryPercentEncodedSpaces()
        {
            ExternalLinks.OpenMail("help@example.com", "Bag it up", "Two words & more");
            CollectionAssert.AreEqual(new[] { "mailto:help@example.com?subject=Bag%20it%20up&body=Two%20words%20%26%20more" }, opened);
            Assert.AreEqual("a%C2%A0b%25c", ExternalLinks.EncodeText("a\u00A0b%c"));
        }

        [Test]
        public void TheShareMessageTakesItsLinksFromTheBuildFlavour()
        {
            string[] links = ExternalLinks.ShareLinks;
            const string a = "A [link] / [link2]", b = "B [link] / [link2]";
            // storeKind, variant, edition -> the expected message.
            object[][] cases =
            {
                new object[] { 1, 6, 2, "A " + links[4] + " / " + links[11] },
                new object[] { 1, 1, 2, "A " + links[1] + " / " + links[11] },
                new object[] { 0, 6, 2, "A " + links[3] + " / " + links[11] },
                new object[] { 0, 6, 3, "A " + links[2] + " / " + links[11] },
                new object[] { 2, 6, 2, "B " + links[4] + " / " + links[6] },
                new object[] { 5, 6, 3, "B " + links[2] + " / " + links[7] },
                new object[] { 5, 6, 2, "B " + links[4] + " / " + links[8] },
                new object[] { 7, 6, 3, "B " + links[2] + " / " + links[9] },
                new object[] { 15, 6, 2, "B " + links[4] + " / " + links[10] },
                new object[] { 4, 6, 2, "B " + links[4] + " / " + links[6] + ExternalLinks.ShareAppendixA1 + ExternalLinks.ShareAppendixA2 },
                new object[] { 10, 6, 3, "B " + links[2] + " / " + links[5] + ExternalLinks.ShareAppendixB },
            };
            foreach (object[] c in cases)
                Assert.AreEqual(c[3], ExternalLinks.ShareBody((int)c[0], (int)c[1], (int)c[2], a, b), "flavour " + c[0] + "/" + c[1] + "/" + c[2]);
        }

        [Test]
        public void FeedbackProblemAndShareMailsGoThroughTheMailLink()
        {
            ExternalLinks.SendFeedback();
            ExternalLinks.ReportProblem("Crash_In_MENU");
            ExternalLinks.ReportProblem(null);
            ExternalLinks.ShareByMail();
            Assert.AreEqual(4, opened.Count);
            string support = "mailto:" + ExternalLinks.SupportAddress + "?subject=";
            StringAssert.StartsWith(support, opened[0]);
            StringAssert.Contains(ExternalLinks.EscapeForMail(BuildInfo.Describe()), opened[0], "the build description is in the body");
            StringAssert.StartsWith(support, opened[1]);
            string problem = TextTable.GetText(ExternalLinks.ProblemTextKey);
            StringAssert.Contains("&body=" + ExternalLinks.EscapeForMail(problem.Replace(ExternalLinks.DetailPlaceholder, "crashinmenu")), opened[1]);
            StringAssert.Contains("&body=" + ExternalLinks.EscapeForMail(problem.Replace(ExternalLinks.DetailPlaceholder, "")), opened[2]);
            StringAssert.StartsWith("mailto:?subject=", opened[3], "a share leaves the recipient open");
            foreach (string url in opened)
                StringAssert.DoesNotContain("+", url, "spaces are percent codes");
        }

        static void RealSeconds(float seconds)
        {
            float until = Time.realtimeSinceStartup + seconds;
            while (Time.realtimeSinceStartup < until)
            {
                Thread.Sleep(20);
                BagWorldFixture.Frames(1);
            }
        }

        [Test]
        public void TheWebFallbackOpensAfterARealSecondUnlessTheGameWasLeft()
        {
            Time.timeScale = 0;
            ExternalLinks.OpenWithFallback();
            CollectionAssert.AreEqual(new[] { ExternalLinks.AppLink }, opened);
            RealSeconds(0.5f);
            Assert.AreEqual(1, opened.Count);
            RealSeconds(0.7f);
            CollectionAssert.AreEqual(new[] { ExternalLinks.AppLink, ExternalLinks.AppWebLink }, opened, "paused game time does not hold it");

            opened.Clear();
            ExternalLinks.OpenWithFallback();
            GameRoot.Instance.SendMessage("OnApplicationPause", true);
            GameRoot.Instance.SendMessage("OnApplicationPause", false);
            RealSeconds(1.3f);
            CollectionAssert.AreEqual(new[] { ExternalLinks.AppLink }, opened);
        }

        [Test]
        public void TheDeviceTokenIsPostedAsUpperCaseHex()
        {
            Assert.AreEqual("0AFF", PushRegistration.TokenText(new byte[] { 0x0a, 0xff }));
            Assert.IsTrue(PushRegistration.primaryEndpoint.StartsWith("https://"));
            Assert.IsTrue(PushRegistration.alternativeEndpoint.StartsWith("https://"));
        }

        [Test]
        public void ThePushServiceMasksTheTokenInItsLog()
        {
            PushNotificationsIOS push = new GameObject("PushService").AddComponent<PushNotificationsIOS>();
            try
            {
                BagWorldFixture.Frames(1);
                using (GameLogLines log = new GameLogLines())
                {
                    push.SendMessage("onRegisteredForPushNotifications", "0AFF12AB34CD");
                    Assert.AreEqual(1, log.Count(PushNotificationsIOS.RegisteredPrefix + "*********4CD"), log.Joined);
                    Assert.AreEqual(0, log.Count("0AFF12AB"), "the token is not logged in clear");
                }
            }
            finally
            {
                Object.DestroyImmediate(push.gameObject);
            }
        }

        [Test]
        public void AFlavourWithoutIdentifierRecordsNothing()
        {
            BuildInfo.OverrideForTests(1, 1, 2, 2, 2);
            try
            {
                Assert.AreEqual(VanturaTracker.NoIdentifier, VanturaTracker.SelectApplicationId());
                VanturaTracker tracker = new GameObject("NoIdTracker").AddComponent<VanturaTracker>();
                BagWorldFixture.Frames(1);
                Assert.IsFalse(tracker.started);
                tracker.SendInstallInfo();
                // With an analytics session already live (the root's), the tracker's own session
                // takes its object away at wake-up.
                if (tracker != null)
                    Object.DestroyImmediate(tracker.gameObject);
            }
            finally
            {
                BuildInfo.ClearOverride();
            }
            Assert.AreEqual(VanturaTracker.FullIdentifier, VanturaTracker.SelectApplicationId());
        }
    }
}
