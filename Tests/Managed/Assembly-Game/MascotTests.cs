using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The mascot of a level list entry on real frames of 1/60 s: the entry's start, selected and
    // unselected looks drive it; the prop's clip events are raised by name on the prop, where the
    // relay sits, as the clips raise them.
    [TestFixture]
    public class MascotTests : MenuFixture
    {
        const float Tick = 1f / 60f;
        static readonly string[] AllClips =
        {
            MascotAnimator.ShowAnimation, MascotAnimator.IdleAnimations[0], MascotAnimator.IdleAnimations[1],
            MascotAnimator.IdleAnimations[2], MascotAnimator.EndAnimation,
        };

        LevelListItem item;
        MascotAnimator mascot;

        [TearDown]
        public void ClearEdition() { BuildInfo.ClearOverride(); }

        static void Ticks(int count) { EngineProbe.RunFrames(count, Tick); }

        // A prop template with a pose child, the relay and an Animation holding the named clips
        // (each turns the pose child), or no Animation when clips is null.
        GameObject PropTemplate(string[] clips)
        {
            GameObject template = Make("MascotProp");
            template.transform.position = new Vector3(-300, 0, 0);
            Child(template, "Pose", Vector3.zero);
            template.AddComponent<MascotAnimEvents>();
            if (clips != null)
            {
                Animation animation = template.AddComponent<Animation>();
                animation.animateOnlyIfVisible = false;
                foreach (string clipName in clips)
                {
                    AnimationClip clip = new AnimationClip();
                    clip.name = clipName;
                    clip.SetCurve("Pose", typeof(Transform), "localPosition.y", AnimationCurve.CreateLinear(0f, 0f, 1f, 1f));
                    animation.AddClip(clip, clipName);
                }
            }
            return template;
        }

        // An entry with its item and mascot, started by one frame.
        void MakeEntry(GameObject propPrefab)
        {
            GameObject entry = Make("Entry");
            item = entry.AddComponent<LevelListItem>();
            mascot = entry.AddComponent<MascotAnimator>();
            if (mascot != null)
                mascot.propPrefab = propPrefab;
            Ticks(1);
        }

        Animation PropAnimation { get { return mascot.prop.GetComponent<Animation>(); } }

        string Playing()
        {
            Animation animation = PropAnimation;
            foreach (string clipName in AllClips)
                if (animation.IsPlaying(clipName))
                    return clipName;
            return "";
        }

        void Relay(string eventName) { mascot.prop.SendMessage(eventName); }

        // Raises the relay event and waits for the next clip; checks the pause lies in the range.
        string NextAfter(string eventName)
        {
            PropAnimation.Stop();
            Relay(eventName);
            Assert.IsTrue(mascot.idleArmed, eventName + " arms the idle timer");
            float delay = mascot.idleDelay;
            Assert.That(delay, Is.InRange(0.5f, 3.0f));
            int waited = BagWorldFixture.FramesUntil(() => Playing() != "", 200);
            Assert.AreEqual(delay, waited * Tick, 2.5f * Tick, "the clip follows the pause");
            return Playing();
        }

        [Test]
        public void TheEntryStartMakesTheHiddenPropAndItsSelectionShowsIt()
        {
            MakeEntry(PropTemplate(AllClips));
            GameObject prop = mascot.prop;
            Assert.IsNotNull(prop, "made by the entry's start");
            Assert.AreSame(item, mascot.listItem);
            Assert.AreSame(mascot.transform, prop.transform.parent);
            Assert.AreEqual(MascotAnimator.PropPosition, prop.transform.localPosition);
            Assert.AreEqual(MascotAnimator.PropScale, prop.transform.localScale);
            Assert.AreSame(prop.GetComponent<Animation>(), mascot.propAnimation);
            Assert.IsFalse(prop.activeSelf);
            Assert.IsTrue(mascot.hidden);

            item.ShowSelected();
            Assert.IsTrue(prop.activeSelf);
            Assert.IsFalse(mascot.hidden);
            Assert.AreEqual(MascotAnimator.ShowAnimation, Playing());
            Ticks(30);
            Assert.IsFalse(mascot.idleArmed, "only a clip event arms the idle timer");
            Assert.AreEqual(MascotAnimator.ShowAnimation, Playing());
        }

        [TestCase(1)]
        [TestCase(7)]
        [TestCase(29)]
        [TestCase(404)]
        public void TwoRandomIdlesNeverTheSameTwiceRunningThenTheEnding(int seed)
        {
            OrvelEngine.Random.seed = seed;
            MakeEntry(PropTemplate(AllClips));
            var idles = new List<string>();
            for (int round = 0; round < 3; ++round)
            {
                item.ShowSelected();
                Assert.AreEqual(0, mascot.idleCount, "each showing counts afresh");
                idles.Add(NextAfter("OnEventIdleA"));
                idles.Add(NextAfter("OnEventIdleB"));
                Assert.AreEqual(MascotAnimator.EndAnimation, NextAfter("OnEventIdleB"), "the third pause ends");
                Assert.IsTrue(mascot.ended);
                Relay("OnEventHide");
                Assert.IsFalse(mascot.prop.activeSelf);
                Assert.IsTrue(mascot.hidden);
                Assert.IsFalse(mascot.ended);
            }
            for (int i = 0; i < idles.Count; ++i)
            {
                CollectionAssert.Contains(MascotAnimator.IdleAnimations, idles[i]);
                if (i > 0)
                    Assert.AreNotEqual(idles[i - 1], idles[i], "idle " + i + " of " + string.Join(",", idles.ToArray()));
            }
        }

        // What the unselected look does in each state of the mascot.
        static readonly object[] Deselections =
        {
            new object[] { "created, not shown", false, "" },
            new object[] { "showing", true, MascotAnimator.EndAnimation },
            new object[] { "idle timer armed", true, MascotAnimator.EndAnimation },
            new object[] { "already ending", false, "" },
            new object[] { "hidden again", false, "" },
        };

        [TestCaseSource("Deselections")]
        public void TheUnselectedLookEndsOnlyAShownMascotThatIsNotEnding(string state, bool ends, string plays)
        {
            MakeEntry(PropTemplate(AllClips));
            if (state != "created, not shown")
                item.ShowSelected();
            if (state == "idle timer armed")
                Relay("OnEventIdleA");
            if (state == "already ending" || state == "hidden again")
                item.ShowUnselected();
            if (state == "hidden again")
                Relay("OnEventHide");
            PropAnimation.Stop();
            bool wasEnded = mascot.ended;

            item.ShowUnselected();
            Assert.IsFalse(mascot.idleArmed, "the timer is disarmed in every state");
            Assert.AreEqual(plays, Playing());
            Assert.AreEqual(ends || wasEnded, mascot.ended);
            int rounds = mascot.idleCount;
            Ticks(240);
            Assert.AreEqual(rounds, mascot.idleCount, "no idle pause runs out");
            CollectionAssert.DoesNotContain(MascotAnimator.IdleAnimations, Playing(), "no idle follows");
        }

        [Test]
        public void TheEditionWithoutMascotShowsNone()
        {
            BuildInfo.OverrideForTests(BuildInfo.storeKind, BuildInfo.variant, MascotAnimator.EditionWithoutMascot, BuildInfo.adFlavour, BuildInfo.buildKind);
            MakeEntry(PropTemplate(AllClips));
            Assert.IsTrue(mascot == null, "the mascot removes itself");
            Assert.AreEqual(0, item.transform.childCount, "no prop is made");
            item.ShowSelected();
            item.ShowUnselected();
            Assert.AreEqual(0, item.transform.childCount);
        }

        [Test]
        public void APropWithoutAnimationShowsAndHidesAtTheEnding()
        {
            MakeEntry(PropTemplate(null));
            Assert.IsTrue(mascot.propAnimation == null);
            item.ShowSelected();
            Assert.IsTrue(mascot.prop.activeSelf);
            Relay("OnEventIdleA");
            Ticks(200);
            Assert.AreEqual(1, mascot.idleCount, "the idle round is counted though nothing plays");
            item.ShowUnselected();
            Assert.IsFalse(mascot.prop.activeSelf, "with no ending to play the prop hides at once");
            Assert.IsTrue(mascot.hidden);
            Assert.IsFalse(mascot.ended);
        }

        [Test]
        public void AMissingClipIsLoggedByNameAndSkipped()
        {
            OrvelEngine.Random.seed = 3;
            MakeEntry(PropTemplate(new[] { MascotAnimator.ShowAnimation }));
            using (LogRecorder log = new LogRecorder())
            {
                item.ShowSelected();
                Assert.AreEqual(0, log.Count(LogType.Error), "the show clip exists");
                Relay("OnEventIdleA");
                Ticks(200);
                Assert.AreEqual(1, mascot.idleCount);
                Assert.IsTrue(log.Contains("MascotProp(Clone): the mascot prop has no animation named " + MascotAnimator.IdleAnimations[mascot.lastIdle]),
                    string.Join("\n", log.lines.ToArray()));
                item.ShowUnselected();
                Assert.IsTrue(log.Contains("no animation named " + MascotAnimator.EndAnimation));
            }
            Assert.IsFalse(mascot.prop.activeSelf, "a missing ending hides the prop at once");
            Assert.IsTrue(mascot.hidden);
        }

        [Test]
        public void AMissingPrefabLeavesTheMascotHiddenThroughEveryEvent()
        {
            using (LogRecorder log = new LogRecorder())
            {
                MakeEntry(null);
                Assert.IsTrue(log.Contains("Entry: the mascot prop prefab is missing"), string.Join("\n", log.lines.ToArray()));
            }
            Assert.IsNull(mascot.prop);
            item.ShowSelected();
            item.ShowUnselected();
            Ticks(10);
            Assert.IsTrue(mascot.hidden);
            Assert.IsFalse(mascot.ended);
            Assert.AreEqual(0, item.transform.childCount);
        }

        [Test]
        public void TheRelayFindsTheParentsMascotAndDropsEventsWithoutOne()
        {
            MakeEntry(PropTemplate(AllClips));
            MascotAnimEvents relay = mascot.prop.GetComponent<MascotAnimEvents>();
            item.ShowSelected();
            Assert.IsTrue(relay.mascot == null, "not looked up before the first event");
            Relay("OnEventIdleB");
            Assert.AreSame(mascot, relay.mascot);
            Assert.IsTrue(mascot.idleArmed);

            // A prop moved away from its mascot drops what its clips raise.
            mascot.idleArmed = false;
            GameObject stray = Make("Stray");
            relay.transform.parent = stray.transform;
            using (LogRecorder log = new LogRecorder())
            {
                relay.OnEventIdleA();
                relay.OnEventHide();
                Assert.AreEqual(2, log.Count(LogType.Error));
                Assert.IsTrue(log.Contains("the mascot prop's parent has no mascot animator"));
            }
            Assert.IsFalse(mascot.idleArmed);
            Assert.IsFalse(mascot.hidden);
        }

        [Test]
        public void AnEntryWithoutItemLogsAndAMascotDestroyedFirstIsNotCalled()
        {
            using (LogRecorder log = new LogRecorder())
            {
                GameObject lone = Make("Lone");
                lone.AddComponent<MascotAnimator>();
                Assert.IsTrue(log.Contains("Lone: the mascot has no level list entry to follow"));
            }

            MakeEntry(PropTemplate(AllClips));
            Assert.IsNotNull(item.started);
            Assert.IsNotNull(item.selected);
            Assert.IsNotNull(item.deselected);
            Object.DestroyImmediate(mascot);
            Assert.IsNull(item.started, "a destroyed mascot leaves the entry's callbacks");
            Assert.IsNull(item.selected);
            Assert.IsNull(item.deselected);
            Assert.DoesNotThrow(() => item.ShowSelected());
            Assert.DoesNotThrow(() => item.ShowUnselected());
        }
    }
}
