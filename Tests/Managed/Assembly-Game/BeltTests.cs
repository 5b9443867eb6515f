using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // A belt from x -10 to x 10 at y 20 (its top), with the spawner at its start, an end trigger
    // and a kill area, fed unit-box groceries; real frames at 1/60 s.
    public abstract class BeltWorldFixture : BagWorldFixture
    {
        protected ConveyorBelt belt;
        protected GrocerySpawner spawner;
        protected TuningData tuning;
        protected GameObject groceryPrefab;
        protected BoxCollider endTrigger;
        protected GameObject killArea;

        [SetUp]
        public void MakeBelt()
        {
            tuning = mode.gameObject.AddComponent<TuningData>();
            tuning.startSpeed = 3.0f;
            tuning.blockedPause = 0.25f;
            mode.modeSettings = tuning;
            groceryPrefab = Keep(MakeGrocery(1, 40, 40).gameObject);
            groceryPrefab.name = "Apple";
            groceryPrefab.SetActive(false);
            groceryPrefab.transform.position = new Vector3(0, -500, 0);
            GameObject beltObject = Keep(new GameObject("Belt"));
            beltObject.transform.position = new Vector3(0, 20, 0);
            BoxCollider surface = beltObject.AddComponent<BoxCollider>();
            surface.center = new Vector3(0, -0.5f, 0);
            surface.size = new Vector3(20, 1, 2);
            // The spawner's own collider is a unit box at the belt's start.
            GameObject endObject = Keep(new GameObject("End"));
            endObject.transform.position = new Vector3(12, 20.5f, 0);
            endTrigger = endObject.AddComponent<BoxCollider>();
            endTrigger.isTrigger = true;
            killArea = Keep(new GameObject("KillArea"));
            killArea.transform.position = new Vector3(8, 20.5f, 0);
            BoxCollider kill = killArea.AddComponent<BoxCollider>();
            kill.isTrigger = true;
            beltObject.SetActive(false);
            GameObject start = new GameObject("Spawner");
            start.transform.parent = beltObject.transform;
            start.transform.position = new Vector3(-9.5f, 20.5f, 0);
            BoxCollider startBox = start.AddComponent<BoxCollider>();
            startBox.isTrigger = true;
            spawner = start.AddComponent<GrocerySpawner>();
            belt = beltObject.AddComponent<ConveyorBelt>();
            belt.endTrigger = endTrigger;
            belt.killArea = killArea;
            mode.belt = belt;
        }

        protected void StartBelt()
        {
            belt.gameObject.SetActive(true);
            Frames(1);
        }

        // A copy of the prefab, active, as the spawner's instances are.
        protected GameObject Prefab(int type)
        {
            GameObject p = Keep(Object.Instantiate(groceryPrefab) as GameObject);
            p.name = "Type" + type;
            p.GetComponent<QOB_Grocery>().record.groceryType = (GroceryType)type;
            return p;
        }

        protected QOB_Grocery Spawn()
        {
            groceryPrefab.SetActive(true);
            QOB_Grocery g = belt.SpawnGrocery(groceryPrefab);
            groceryPrefab.SetActive(false);
            return g;
        }
    }

    [TestFixture]
    public class BeltTests : BeltWorldFixture
    {
        [Test]
        public void TheFrontGroceryStopsOneBeforeTheEndAndTheBeltPausesAgainAndAgain()
        {
            StartBelt();
            using (EventJournal journal = new EventJournal())
            {
                QOB_Grocery g = Spawn();
                Assert.IsNotNull(g);
                Assert.AreEqual(1, journal.OfKind(0).Count, "kind 0 for the spawned grocery");
                Assert.AreEqual(QOB_Grocery.StateOnBelt, g.state);
                float x0 = g.transform.position.x;
                Frames(30);
                Assert.AreEqual(3.0f * 30 * Frame, g.transform.position.x - x0, 0.06f, "startSpeed units a second");
                Assert.AreEqual(20.5f, g.transform.position.y, 1e-4f, "resting on the belt's top");
                Frames(600);
                float gap = belt.beltEnd.x - g.GetBounds().max.x;
                Assert.LessOrEqual(gap, 1.0f + 1e-4f);
                Assert.Greater(gap, 1.0f - 3.0f * Frame - 1e-4f, "it stops within a frame's step of 1.0 before the end");
                int paused = 0;
                for (int i = 0; i < 60; ++i)
                {
                    Frames(1);
                    if (belt.pauseTimer > 0)
                        ++paused;
                }
                Assert.Greater(paused, 30, "the blocked belt keeps pausing");
                Assert.AreEqual(0, journal.OfKind(3).Count, "nothing is lost");
            }
        }

        [Test]
        public void FollowersKeepMoreThanTheGapAndLeaveRoomForADraggedGrocery()
        {
            tuning.startSpeed = 6.0f;
            StartBelt();
            List<QOB_Grocery> line = new List<QOB_Grocery>();
            for (int i = 0; i < 3; ++i)
            {
                line.Add(Spawn());
                FramesUntil(() => belt.CanSpawn(), 400);
            }
            Frames(300);
            for (int i = 1; i < line.Count; ++i)
                Assert.Greater(line[i - 1].GetBounds().min.x - line[i].GetBounds().max.x, 1.5f - 6.0f * Frame, "gap " + i);
            // The front grocery is held: the second keeps its slot free.
            drag.BeginDrag(line[0]);
            line[0].transform.position += new Vector3(0, -15, 0);
            Frames(200);
            float room = belt.beltEnd.x - line[1].GetBounds().max.x;
            Assert.Greater(room, 1.0f + line[0].originBounds.size.x + 1.5f - 6.0f * Frame);
            drag.Release();
        }

        [Test]
        public void BeltModeOneMovesWithoutSpacingOnlyWhilePlaying()
        {
            tuning.beltMode = 1;
            endTrigger.transform.position = new Vector3(40, 20.5f, 0);
            StartBelt();
            QOB_Grocery g = Spawn();
            Frames(420);
            Assert.Greater(g.GetBounds().max.x, belt.beltEnd.x - 1.0f, "no front gap in mode 1");
            mode.playState = 3;
            float x = g.transform.position.x;
            Frames(10);
            Assert.AreEqual(x, g.transform.position.x, "still once the level is over");
        }

        [TestCase(false)]
        [TestCase(true)]
        public void AGroceryPastTheEndOrTheKillAreaIsLostOnce(bool killOn)
        {
            tuning.beltMode = 1;
            tuning.killAreaOn = killOn;
            StartBelt();
            belt.beltEnd = new Vector3(30, 20, 0);
            using (EventJournal journal = new EventJournal())
            {
                QOB_Grocery g = Spawn();
                FramesUntil(() => g == null || g.fragility.removeNow, 800);
                Assert.AreEqual(1, journal.OfKind(3).Count);
                Assert.AreEqual(0, belt.groceries.Count);
                Frames(3);
                Assert.AreEqual(1, journal.OfKind(3).Count, "lost once");
            }
            Assert.AreEqual(killOn, killArea.activeSelf, "the kill area is switched off with its flag");
        }

        [Test]
        public void TheSpawnerWaitsForTheLastGroceryToClearItAndForTheInterval()
        {
            tuning.spawnInterval = 0.05f;
            StartBelt();
            Collider own = spawner.GetComponent<Collider>();
            QOB_Grocery g = Spawn();
            Assert.IsFalse(belt.CanSpawn());
            int frames = FramesUntil(() => belt.CanSpawn(), 200);
            float clearAt = g.GetBounds().min.x;
            Assert.GreaterOrEqual(clearAt, own.bounds.max.x - 1e-4f, "its left edge passed the spawner");
            Assert.AreEqual(own.bounds.max.x, clearAt, 3.0f * Frame + 1e-4f, "not before");
            Assert.Greater(frames, 3);

            // A long interval holds the next spawn after the start is clear.
            tuning.spawnInterval = 3.0f;
            tuning.blockedPause = 0;
            g = Spawn();
            FramesUntil(() => spawner.spawnClear, 200);
            Assert.IsFalse(belt.CanSpawn(), "the interval has not run");
            int more = FramesUntil(() => belt.CanSpawn(), 400);
            Assert.Greater(more, 0);
        }

        [TestCase(false, 3)]
        [TestCase(true, 8)]
        public void PrefillFillsFromTheEndBackwardsUntilTheSpawnerOrTheTriggerRunsOut(bool loop, int expected)
        {
            StartBelt();
            GameObject holder = Keep(new GameObject("Trigger"));
            RandomEventTrigger trigger = holder.AddComponent<RandomEventTrigger>();
            groceryPrefab.SetActive(true);
            trigger.items.AddRange(new[] { groceryPrefab, groceryPrefab, groceryPrefab });
            trigger.queue = new List<GameObject>(trigger.items);
            trigger.loop = loop;
            belt.Prefill(trigger);
            groceryPrefab.SetActive(false);
            // Without a loop the trigger runs out; with one, the fill stops once the next start
            // (8.5 down by 2.5) is no longer past the spawner at -9.5.
            Assert.AreEqual(expected, belt.groceries.Count);
            Assert.AreEqual(loop, trigger.HasPending());
            Assert.AreEqual(belt.beltEnd.x - 1.5f, belt.groceries[0].GetBounds().max.x, 1e-4f);
            for (int i = 1; i < expected; ++i)
                Assert.AreEqual(1.5f, belt.groceries[i - 1].GetBounds().min.x - belt.groceries[i].GetBounds().max.x, 1e-4f);
            Assert.Greater(belt.groceries[expected - 1].GetBounds().max.x, spawner.transform.position.x);
        }

        [Test]
        public void APrefabThatDoesNotInstantiateEndsThePrefillWithTheSpawnersError()
        {
            StartBelt();
            GameObject holder = Keep(new GameObject("Trigger"));
            RandomEventTrigger trigger = holder.AddComponent<RandomEventTrigger>();
            GameObject notAGrocery = Keep(new GameObject("NotAGrocery"));
            trigger.items.Add(notAGrocery);
            trigger.queue = new List<GameObject>(trigger.items);
            trigger.loop = true;
            using (LogRecorder log = new LogRecorder())
            {
                belt.Prefill(trigger);
                Assert.IsTrue(log.Contains("did not instantiate as a grocery"), string.Join("|", log.lines.ToArray()));
            }
            Assert.AreEqual(0, belt.groceries.Count);
        }

        [Test]
        public void TheLastGroceryLeavingWhilePlayIsOverIsMarked()
        {
            StartBelt();
            QOB_Grocery a = Spawn();
            FramesUntil(() => belt.CanSpawn(), 400);
            QOB_Grocery b = Spawn();
            mode.finished = true;
            belt.RemoveGrocery(a);
            Assert.IsFalse(a.isLastFromBelt);
            belt.RemoveGrocery(b);
            Assert.IsTrue(b.isLastFromBelt);
        }

        [Test]
        public void AKillZoneTakesGroceriesByTheirBodyAndDestroysOtherBodies()
        {
            GameObject zone = Keep(new GameObject("KillZone"));
            zone.transform.position = new Vector3(50, 0, 0);
            BoxCollider box = zone.AddComponent<BoxCollider>();
            box.size = new Vector3(4, 4, 4);
            box.isTrigger = true;
            zone.AddComponent<KillZone>().raiseLost = true;
            QOB_Grocery g = MakeGrocery(2, 0, 0);
            g.transform.position = new Vector3(44, 0, 0);
            GameObject crate = Keep(new GameObject("Crate"));
            crate.transform.position = new Vector3(56, 0, 0);
            Rigidbody crateBody = crate.AddComponent<Rigidbody>();
            crateBody.useGravity = false;
            crate.AddComponent<SphereCollider>().radius = 0.5f;
            GameObject loose = Keep(new GameObject("LooseCollider"));
            loose.transform.position = new Vector3(50, 0, 0);
            loose.AddComponent<SphereCollider>().radius = 0.5f;
            Frames(1);
            // In its physics phase the grocery is a free body; it is pushed through the zone.
            g.SetPhysicsMode(true);
            Rigidbody body = g.GetComponent<Rigidbody>();
            using (EventJournal journal = new EventJournal())
            {
                body.velocity = new Vector3(30, 0, 0);
                crateBody.velocity = new Vector3(-30, 0, 0);
                Frames(20);
                Assert.AreEqual(1, journal.OfKind(3).Count, "kind 3 once for a grocery of several colliders");
                Assert.IsTrue(g == null || g.fragility.removeNow, "the grocery leaves play");
                Assert.IsTrue(crate == null, "a body without a grocery is destroyed");
                Assert.IsTrue(loose != null, "a collider without a body is ignored");
            }
        }
    }
}

namespace GameTests
{
    // The belt's level-end pieces and its panels: the progress bar and effect, the slide-out, the
    // panel presented with the kill area, and the presenter of a scene's panel.
    [TestFixture]
    public class BeltPanelTests : BeltWorldFixture
    {
        [Test]
        public void TheProgressRoutineFillsTheBarOverItsSecondsThenShowsTheEffect()
        {
            GameObject barObject = Keep(new GameObject("Progress"));
            UIFillBar bar = barObject.AddComponent<UIFillBar>();
            belt.progressBar = bar;
            GameObject effect = Keep(new GameObject("ProgressEffect"));
            effect.transform.position = new Vector3(0, -300, 0);
            belt.progressEffect = effect;
            StartBelt();
            belt.StartCoroutine(belt.ProgressRoutine(1.0f));
            Frames(30);
            Assert.AreEqual(0.5f, bar.Value, 0.04f, "half way after half the time");
            Assert.IsNull(GameObject.Find("ProgressEffect(Clone)"), "no effect before the end");
            Frames(40);
            GameObject made = GameObject.Find("ProgressEffect(Clone)");
            Assert.IsNotNull(made, "the effect at the end");
            Keep(made);
            Assert.AreEqual(belt.transform.position, made.transform.position, "at the belt");
            Assert.Greater(bar.Value, 0.95f);
        }

        [Test]
        public void SlideOutCarriesTheBeltAndItsGroceriesFortyToTheLeftInHalfASecond()
        {
            StartBelt();
            QOB_Grocery g = Spawn();
            Frames(2);
            mode.playState = 3;
            Vector3 beltAt = belt.transform.position;
            Vector3 groceryAt = g.transform.position;
            belt.SlideOut();
            Assert.AreSame(belt.transform, g.transform.parent, "the grocery rides with the belt");
            Frames(15);
            Assert.Greater(belt.transform.position.x, beltAt.x - 40, "still under way after a quarter second");
            Frames(25);
            Assert.AreEqual(beltAt.x - 40, belt.transform.position.x, 1e-3f);
            Assert.AreEqual(groceryAt.x - 40, g.transform.position.x, 1e-3f);
        }

        [TestCase(true, 1)]
        [TestCase(false, 0)]
        public void TheBeltPresentsItsPanelOnlyWithTheKillArea(bool killAreaOn, int presentations)
        {
            BasicPanel panel = Keep(new GameObject("BeltPanel")).AddComponent<BasicPanel>();
            int ended = 0;
            panel.AddTransitionEndDelegate((p, t) => ++ended);
            tuning.killAreaOn = killAreaOn;
            belt.panel = panel;
            StartBelt();
            Frames(2);
            Assert.AreEqual(presentations, ended, "kill area " + killAreaOn);
            Assert.AreEqual(killAreaOn, killArea.activeSelf, "the kill area is off without it");
        }

        [Test]
        public void APresenterPresentsItsPanelWhenItStartsAndLogsWithoutOne()
        {
            BasicPanel panel = Keep(new GameObject("ScenePanel")).AddComponent<BasicPanel>();
            int ended = 0;
            panel.AddTransitionEndDelegate((p, t) => ++ended);
            GameObject holder = Keep(new GameObject("Presenter"));
            holder.SetActive(false);
            holder.AddComponent<PanelPresenter>().panel = panel;
            Frames(1);
            Assert.AreEqual(0, ended);
            holder.SetActive(true);
            Frames(2);
            Assert.AreEqual(1, ended, "presented once at start");
            Assert.AreEqual((int)UIPanelBase.TransitionKind.InForward, panel.LastTransitionIndex);
            using (LogRecorder log = new LogRecorder())
            {
                Keep(new GameObject("Empty Presenter")).AddComponent<PanelPresenter>();
                Frames(1);
                Assert.IsTrue(log.Contains("no panel"));
            }
        }
    }
}
