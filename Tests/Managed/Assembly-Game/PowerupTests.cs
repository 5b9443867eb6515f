using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A power-up that notes its last chance and whether the finale had started by then.
    public class LastChancePowerup : Powerup
    {
        public static readonly List<string> heard = new List<string>();

        public override IEnumerator EffectRoutine() { yield break; }

        public override IEnumerator LastChanceRoutine()
        {
            heard.Add(name + (BaggingMode.Instance.finaleStarted ? " in the finale" : " before it"));
            yield break;
        }
    }

    // A power-up whose last chance puts time back on the level timer.
    public class TimeBackPowerup : Powerup
    {
        public override IEnumerator EffectRoutine() { yield break; }

        public override IEnumerator LastChanceRoutine()
        {
            BaggingMode.LevelTimer().AddTime(3f);
            yield break;
        }
    }

    [TestFixture]
    public class PowerupTests : BaggingWorldFixture
    {
        static readonly POINTER_INFO TapRecord = new POINTER_INFO { kind = (int)PointerEventKind.Tap };

        // A power-up button: a kit push button with the power-up beside it.
        T MakePowerup<T>(string powerupName, int order) where T : Powerup
        {
            GameObject o = Keep(new GameObject(powerupName));
            UIPushButton button = o.AddComponent<UIPushButton>();
            button.width = 2;
            button.height = 2;
            T p = o.AddComponent<T>();
            p.order = order;
            p.trackingName = powerupName;
            return p;
        }

        static void Tap(Powerup p)
        {
            p.button.TakePointer(TapRecord);
        }

        RandomEventTrigger MakeTrigger(params GameObject[] items)
        {
            GameObject o = Keep(new GameObject("Delivery"));
            RandomEventTrigger trigger = o.AddComponent<RandomEventTrigger>();
            trigger.items = new List<GameObject>(items);
            trigger.queue = new List<GameObject>(items);
            trigger.enabled = false;
            bagging.eventTriggers = new[] { trigger };
            bagging.eventInfos = new RuleEventInfo[1];
            return trigger;
        }

        [Test]
        public void TheDeliveryQueuesCopiesOfOneGroceryThatReachTheBeltFirst()
        {
            GameObject apple = Prefab(1), pear = Prefab(2), plum = Prefab(3);
            // Spawned copies of an inactive template would stay inactive on the belt.
            foreach (GameObject p in new[] { apple, pear, plum })
                p.SetActive(true);
            MakeTrigger(apple, pear);
            PowerupC delivery = MakePowerup<PowerupC>("Delivery", 0);
            OrvelEngine.Random.seed = 5;
            Tap(delivery);
            Assert.AreEqual(5, bagging.pendingGroceries.Count);
            GameObject chosen = bagging.pendingGroceries[0];
            Assert.IsTrue(chosen == apple || chosen == pear, "a grocery of the first delivery");
            Assert.IsTrue(bagging.pendingGroceries.TrueForAll(g => g == chosen), "five copies of one");
            Assert.AreEqual(0, delivery.charges);

            // The belt takes the queued groceries before the delivery's own.
            bagging.eventTriggers[0].items = new List<GameObject> { plum };
            bagging.eventTriggers[0].queue = new List<GameObject> { plum };
            bagging.pendingGroceries.RemoveRange(2, 3);
            StartBelt();
            bagging.StartCoroutine(bagging.PlayRoutine());
            List<string> order = new List<string>();
            FramesUntil(() =>
            {
                foreach (QOB_Grocery g in belt.groceries)
                    if (!order.Contains(g.GetInstanceID().ToString()))
                    {
                        order.Add(g.GetInstanceID().ToString());
                        order.Add("type" + (int)g.record.groceryType);
                    }
                return order.Count >= 6;
            }, 1500);
            bagging.finished = true;
            Frames(1);
            int chosenType = (int)chosen.GetComponent<QOB_Grocery>().record.groceryType;
            CollectionAssert.AreEqual(new[] { "type" + chosenType, "type" + chosenType, "type3" },
                new[] { order[1], order[3], order[5] });
        }

        [Test]
        public void ADeliveryWithoutGroceriesQueuesNothingAndSaysSo()
        {
            MakeTrigger();
            PowerupC delivery = MakePowerup<PowerupC>("Delivery", 0);
            using (LogRecorder log = new LogRecorder())
            {
                Tap(delivery);
                Assert.AreEqual(1, log.Count(LogType.Error));
            }
            Assert.AreEqual(0, bagging.pendingGroceries.Count);
        }

        [Test]
        public void AOneChargePowerupIgnoresTheSecondTap()
        {
            GameObject apple = Prefab(1);
            MakeTrigger(apple);
            PowerupC delivery = MakePowerup<PowerupC>("Delivery", 0);
            List<Powerup> used = new List<Powerup>();
            delivery.SetUsedCallback(p => used.Add(p));
            Tap(delivery);
            Tap(delivery);
            Assert.AreEqual(5, bagging.pendingGroceries.Count);
            Assert.AreEqual(1, used.Count, "the used callback runs with the last charge");
            Assert.AreSame(delivery, used[0]);
        }

        [Test]
        public void TheFreshBagIsRefusedOnAnEmptyBagAndKeepsItsCharge()
        {
            PowerupB fresh = MakePowerup<PowerupB>("FreshBag", 0);
            Tap(fresh);
            Assert.AreEqual(1, fresh.charges);
            Assert.IsTrue(drag.dragEnabled, "play was not suspended");

            List<QOB_Grocery> inBag = Row(7, 0, 0, 2);
            Settle();
            Tap(fresh);
            Assert.AreEqual(0, fresh.charges);
            Assert.IsFalse(drag.dragEnabled, "play is suspended while the bag is replaced");
            Assert.AreEqual(1, goal.bagEvents.Count, "the goal hears of the thrown bag");
            foreach (QOB_Grocery g in inBag)
                Assert.IsFalse(g.comboAvailable);
            Frames(70);
            foreach (QOB_Grocery g in inBag)
                Assert.IsTrue(g.detached, "thrown out with the bag");
            Frames(200);
            Assert.IsTrue(drag.dragEnabled, "play resumes");
        }

        [Test]
        public void TheSlowDownCountsDownOnlyWhileArmed()
        {
            PowerupD slow = MakePowerup<PowerupD>("SlowDown", 0);
            slow.Arm();
            slow.duration = 1.0f;
            Tap(slow);
            Assert.AreEqual(0.25f, belt.speedFactor, 1e-6f);
            Frames(31);
            Assert.IsTrue(slow.running);
            Assert.AreEqual(1.0f, slow.remaining, 0.04f, "the countdown starts after half a second");
            Frames(30);
            Assert.AreEqual(0.5f, slow.remaining, 0.04f);
            slow.Disarm();
            Frames(60);
            Assert.AreEqual(0.5f, slow.remaining, 0.04f, "held while disarmed");
            slow.Arm();
            Frames(31);
            Assert.IsFalse(slow.running);
            Assert.AreEqual(1.0f, belt.speedFactor, 1e-6f);
        }

        [Test]
        public void TheDoubleMultiplierKeepsTheThemesCap()
        {
            PowerupG twice = MakePowerup<PowerupG>("Twice", 0);
            twice.charges = 3;
            List<int> seen = new List<int>();
            for (int i = 0; i < 3; ++i)
            {
                goal.SetScoreMultiplier(i == 0 ? 2 : i == 1 ? 4 : 8);
                Tap(twice);
                seen.Add(goal.GetScoreMultiplier());
            }
            CollectionAssert.AreEqual(new[] { 4, 8, 8 }, seen);
        }

        [Test]
        public void TheClearingTakesTheSpecialGroceriesAndTheirSurroundings()
        {
            List<QOB_Grocery> row = Row(8, 0, 0, 6);
            Settle();
            row[1].SetSpecial(1, null);
            row[3].fragility.removeNow = true;
            PowerupE clearing = MakePowerup<PowerupE>("Clearing", 0);
            clearing.radius = 2;
            Tap(clearing);
            // Within two cells of column 1: columns 0 to 3, of which the one already leaving play is
            // not taken again.
            for (int i = 0; i < row.Count; ++i)
                Assert.AreEqual(i <= 2, row[i].detached, "column " + i);
        }

        [Test]
        public void AFiredRuleWithNoTimeLeftRunsTheFinaleThenEndsPlay()
        {
            LastChancePowerup.heard.Clear();
            bagging.activePowerups = new List<Powerup>
            {
                MakePowerup<LastChancePowerup>("first", 0), MakePowerup<LastChancePowerup>("second", 0),
            };
            FixedRule rule = Keep(new GameObject("Rule")).AddComponent<FixedRule>();
            rule.fire = true;
            rule.triggerAction = 2;
            bagging.rules = new GameRule[] { rule };
            using (EventJournal journal = new EventJournal())
            {
                Frames(1);
                Assert.IsFalse(rule.armed, "fired");
                // Each last chance is waited for.
                Frames(2);
                Assert.IsTrue(bagging.finaleStarted);
                Assert.IsFalse(bagging.ShouldSpawnNextBag(), "no new bag in the finale");
                Assert.IsFalse(drag.dragEnabled, "play is held during the finale");
                CollectionAssert.AreEqual(new[] { "second before it", "first before it" }, LastChancePowerup.heard,
                    "last chances from the last power-up to the first");
                Assert.AreEqual(0, journal.OfKind(12).Count);
                Frames(155);
                Assert.AreEqual(1, journal.OfKind(12).Count, "then the bag is finished at once");
                Assert.IsTrue(bagging.finished, "and play ends");
                Assert.IsTrue(drag.dragEnabled);
            }
        }

        // The level timer as the in-game overlay holds it: a time limit with the given seconds left.
        HintRule MakeTimer(float limit, float left)
        {
            HintRule timer = Keep(new GameObject("TimeLimit")).AddComponent<HintRule>();
            timer.timeLimit = limit;
            timer.remaining = left;
            GameObject overlayObject = Keep(new GameObject("Overlay"));
            InGameOverlay overlay = overlayObject.AddComponent<InGameOverlay>();
            overlay.hintRule = timer;
            Assert.AreSame(timer, BaggingMode.LevelTimer());
            return timer;
        }

        [Test]
        public void AFiredRuleWithTimeLeftIsReArmedAndPlayGoesOn()
        {
            HintRule timer = MakeTimer(30f, 0f);
            timer.enabled = false;
            bagging.activePowerups = new List<Powerup> { MakePowerup<TimeBackPowerup>("time back", 0) };
            FixedRule rule = Keep(new GameObject("Rule")).AddComponent<FixedRule>();
            rule.fire = true;
            rule.triggerAction = 2;
            bagging.rules = new GameRule[] { rule };
            Frames(1);
            rule.fire = false;
            Frames(3);
            Assert.IsTrue(rule.armed, "re-armed: the last chance left time on the timer");
            Assert.IsFalse(bagging.finaleStarted);
            Assert.IsFalse(bagging.finished);
            Assert.IsTrue(drag.dragEnabled, "play goes on");
            Assert.AreEqual(3f, timer.remaining, 1e-5f);
        }

        [Test]
        public void SuspendingPlayHoldsTheLevelTimerAndResumingLetsItRun()
        {
            HintRule timer = MakeTimer(30f, 10f);
            BaggingMode.SuspendPlay();
            Assert.IsTrue(timer.paused);
            Frames(30);
            Assert.AreEqual(10f, timer.remaining, 1e-5f, "no time runs while play is held");
            BaggingMode.ResumePlay();
            Assert.IsFalse(timer.paused);
            Frames(30);
            Assert.AreEqual(9.5f, timer.remaining, 0.02f);
        }

        [Test]
        public void TheTimeBonusAddsItsSecondsToTheLevelTimer()
        {
            HintRule timer = MakeTimer(30f, 10f);
            PowerupA bonus = MakePowerup<PowerupA>("Time", 0);
            bonus.bonusSeconds = 6f;
            Tap(bonus);
            Assert.IsTrue(timer.paused, "the countdown holds while the bonus flows in");
            Frames(30);
            Assert.AreEqual(10f, timer.remaining, 1e-5f, "held through the bonus's delay");
            // The six seconds flow in over 2.1 s after a delay of 0.6 s; the remaining 1.3 s of
            // the four count down.
            Frames(210);
            Assert.IsFalse(timer.paused);
            Assert.AreEqual(14.7f, timer.remaining, 0.1f);
        }

        [Test]
        public void TheSlowDownFreezesTheLevelTimerWhileItRuns()
        {
            HintRule timer = MakeTimer(30f, 10f);
            PowerupD slow = MakePowerup<PowerupD>("SlowDown", 0);
            slow.Arm();
            slow.duration = 1.0f;
            Tap(slow);
            Frames(60);
            Assert.IsTrue(slow.running);
            Assert.AreEqual(10f, timer.remaining, 1e-5f, "frozen");
            Frames(60);
            Assert.IsFalse(slow.running);
            Assert.IsFalse(timer.paused, "running again once the slow-down ends");
        }

        [Test]
        public void TheFinaleTakesTheCoinsOfKindOneAndTheOutroTakesTheRest()
        {
            CoinPickup timed = Keep(new GameObject("TimedCoin")).AddComponent<CoinPickup>();
            timed.rewardKind = 1;
            CoinPickup other = Keep(new GameObject("OtherCoin")).AddComponent<CoinPickup>();
            other.rewardKind = 0;
            FixedRule rule = Keep(new GameObject("Rule")).AddComponent<FixedRule>();
            rule.fire = true;
            rule.triggerAction = 2;
            bagging.rules = new GameRule[] { rule };
            Frames(3);
            Assert.IsTrue(bagging.finaleStarted);
            Assert.IsTrue(timed == null, "the finale's coins go");
            Assert.IsFalse(other == null, "others stay until the outro");
            bagging.StartCoroutine(bagging.OutroRoutine());
            Frames(1);
            Assert.IsTrue(other == null);
        }

        [Test]
        public void TheTimeBonusEffectComesAndGoesInFourSteps()
        {
            PowerupA bonus = MakePowerup<PowerupA>("Time", 0);
            GameObject effect = Keep(new GameObject("TimeEffect"));
            effect.transform.position = new Vector3(0, -200, 0);
            bonus.effectPrefab = effect;
            Tap(bonus);
            GameObject shown = GameObject.Find("TimeEffect(Clone)");
            Assert.IsNotNull(shown, "made at once");
            Assert.AreEqual(new Vector3(0, 7.5f, 0), shown.transform.position);
            Frames(30);
            Assert.AreEqual(1.0f, shown.transform.localScale.x, 0.05f, "grown over a quarter of the duration");
            Frames(95);
            Assert.IsTrue(shown == null, "gone after growing, shaking and shrinking");
        }

        [Test]
        public void AUsedUpPowerupLeavesTheColumn()
        {
            PowerupG twice = MakePowerup<PowerupG>("Twice", 0);
            twice.transform.position = new Vector3(2, 3, -8);
            twice.transform.localScale = Vector3.one * 0.55f;
            twice.SetUsedCallback(bagging.OnPowerupUsed);
            Tap(twice);
            Assert.AreEqual(-7.0f, twice.transform.position.z, 1e-5f, "one unit back at once");
            Frames(31);
            Assert.AreEqual(3.0f, twice.transform.position.x, 1e-3f, "one unit right over half a second");
            Assert.AreEqual(0.55f * 1.8f, twice.transform.localScale.x, 1e-3f, "grown to 1.8 times");
            Frames(45);
            Assert.AreEqual(0.0f, twice.transform.localScale.x, 1e-3f, "then shrunk away");
        }

        // One scripted play: a three-of-a-kind and a delivery tap, then a second of frames; the
        // journal, the goal's reports, the delivery and where the tossed groceries went.
        List<string> Play(GameObject[] items, List<Vector3> tossedTo)
        {
            OrvelEngine.Random.seed = 11;
            levels.kindBonusEnabled = true;
            List<string> transcript = new List<string>();
            using (EventJournal journal = new EventJournal())
            {
                MakeTrigger(items);
                List<QOB_Grocery> three = Row(5, 2, 0, 3);
                Settle();
                Tap(MakePowerup<PowerupC>("Delivery", 0));
                Frames(60);
                transcript.AddRange(journal.lines);
                transcript.AddRange(goal.calls);
                foreach (GameObject p in bagging.pendingGroceries)
                    transcript.Add("pending " + p.name);
                foreach (QOB_Grocery g in three)
                    tossedTo.Add(g.transform.position);
                foreach (QOB_Grocery g in three)
                    Object.DestroyImmediate(g.gameObject);
            }
            bag.info.records.Clear();
            grid.MarkDirty();
            goal.calls.Clear();
            bagging.pendingGroceries.Clear();
            Frames(2);
            return transcript;
        }

        [Test]
        public void TheSameSeedAndScriptPlayTheSame()
        {
            GameObject[] items = { Prefab(1), Prefab(2), Prefab(3), Prefab(4) };
            List<Vector3> firstTossed = new List<Vector3>(), secondTossed = new List<Vector3>();
            List<string> first = Play(items, firstTossed);
            List<string> second = Play(items, secondTossed);
            Assert.Contains("three 3 x1", first);
            CollectionAssert.AreEqual(first, second);
            // The tosses are the same; the bodies' flights may differ in the last bits with what
            // the physics world held before.
            Assert.AreEqual(3, firstTossed.Count);
            Assert.AreEqual(firstTossed.Count, secondTossed.Count);
            for (int i = 0; i < firstTossed.Count; ++i)
                Assert.Less(Vector3.Distance(firstTossed[i], secondTossed[i]), 0.05f, "grocery " + i + " tossed to the same place");
        }

        [Test]
        public void PowerupsSortByOrderWithEqualOrdersReversed()
        {
            Powerup a = MakePowerup<PowerupA>("A", 1), b = MakePowerup<PowerupC>("B", 3), c = MakePowerup<PowerupD>("C", 1),
                d = MakePowerup<PowerupE>("D", 2), e = MakePowerup<PowerupF>("E", 1);
            List<Powerup> sorted = BaggingMode.SortPowerups(new List<Powerup> { a, b, c, d, e });
            CollectionAssert.AreEqual(new[] { b, d, e, c, a }, sorted);
        }

        [Test]
        public void TheFirstPlayColumnHoldsOnlyFreshBagsAndEmptySlots()
        {
            PowerupB first = MakePowerup<PowerupB>("FreshBag", 0);
            PowerupC other = MakePowerup<PowerupC>("Delivery", 5);
            first.gameObject.SetActive(false);
            other.gameObject.SetActive(false);
            assets.powerupPrefabs = new Powerup[] { other, first };
            assets.emptySlotPrefab = Keep(new GameObject("EmptySlot"));
            bagging.levelInfo = new LevelInfo();
            bagging.LayOutPowerups();
            Assert.AreEqual(3, bagging.powerupSlots.Count);
            Assert.AreEqual(1, bagging.activePowerups.Count);
            Powerup made = bagging.activePowerups[0];
            Assert.AreEqual(typeof(PowerupB), made.GetType());
            Assert.AreNotSame(first, made, "an instance of the prefab");
            Assert.IsTrue(made.armed);
            Assert.IsTrue(made.button.ControlEnabled);
            Assert.AreEqual("FreshBag", made.name);
            foreach (GameObject slot in bagging.powerupSlots)
                Keep(slot);

            // A later play takes the theme screen's choice, sorted.
            bagging.powerupSlots.Clear();
            GameObject screenObject = Keep(new GameObject("ThemeScreen"));
            screenObject.SetActive(false);
            bagging.themeScreen = screenObject.AddComponent<ThemeScreen>();
            bagging.themeScreen.chosen = new List<Powerup> { first, other };
            bagging.levelInfo.wins = 1;
            bagging.LayOutPowerups();
            Assert.AreEqual(2, bagging.activePowerups.Count);
            Assert.AreEqual(typeof(PowerupC), bagging.activePowerups[0].GetType(), "the greater order first");
            Assert.AreEqual(typeof(PowerupB), bagging.activePowerups[1].GetType());
            Assert.AreEqual(3, bagging.powerupSlots.Count, "and one empty slot");
            foreach (GameObject slot in bagging.powerupSlots)
                Keep(slot);

            // A first play without the tutorial came through the theme screen: what was paid for
            // there is laid out.
            bagging.powerupSlots.Clear();
            bagging.levelInfo.wins = 0;
            bagging.tutorialEnabled = false;
            bagging.themeScreen.chosen = new List<Powerup> { other };
            bagging.LayOutPowerups();
            Assert.AreEqual(1, bagging.activePowerups.Count);
            Assert.AreEqual(typeof(PowerupC), bagging.activePowerups[0].GetType());
            foreach (GameObject slot in bagging.powerupSlots)
                Keep(slot);
            bagging.tutorialEnabled = true;
            bagging.themeScreen = null;

            assets.powerupPrefabs = new Powerup[] { other };
            bagging.powerupSlots.Clear();
            bagging.LayOutPowerups();
            Assert.AreEqual(0, bagging.activePowerups.Count);
            Assert.AreEqual(3, bagging.powerupSlots.Count, "three empty slots without fresh bags");
            foreach (GameObject slot in bagging.powerupSlots)
                Keep(slot);
        }
    }
}
