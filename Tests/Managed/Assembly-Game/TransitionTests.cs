using System;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Transitions: groups of tweens started together, their end delegate, stopping and copying.
    [TestFixture]
    public class TransitionTests : TweenFixture
    {
        int m_Ends;

        YqTransition Make(string name, GameObject subject)
        {
            var t = new YqTransition(name);
            t.MainSubject = subject;
            t.add_EndDelegate(x => ++m_Ends);
            return t;
        }

        static YqTweenSettings Move(YqTransition t, YqAnimation.VALUE_MODE mode, Vector3 to, float duration)
        {
            YqTweenSettings s = t.AddElementOfType(YqAnimation.ANIM_TYPE.Position);
            s.mode = mode;
            s.vectorA = to;
            s.duration = duration;
            return s;
        }

        static YqTweenSettings Fade(YqTransition t, float duration)
        {
            YqTweenSettings s = t.AddElementOfType(YqAnimation.ANIM_TYPE.SpriteColor);
            s.colorA = new Color(1, 1, 1, 0);
            s.duration = duration;
            return s;
        }

        [SetUp]
        public void ResetCount() { m_Ends = 0; }

        [Test]
        public void OnePositionElementMovesOnlyTheMainSubjectAndEndsOnce()
        {
            GameObject main = Make("main");
            GameObject label = Make("label");
            YqTransition t = Make("press", main);
            t.AddExtraSubject(label);
            Move(t, YqAnimation.VALUE_MODE.Absolute, new Vector3(3, 0, 0), 0.5f);
            t.Start();
            Assert.IsTrue(t.IsRunning);
            Assert.AreEqual(1, YqAnimationRunner.RunningCount, "position is no colour kind: one tween");
            Frames(9);
            Assert.AreEqual(1, m_Ends);
            Assert.AreEqual(3f, main.transform.localPosition.x);
            Assert.AreEqual(Vector3.zero, label.transform.localPosition);
            Assert.IsFalse(t.AnyRunning);
            Frames(3);
            Assert.AreEqual(1, m_Ends);
        }

        [Test]
        public void AColourElementAnimatesEverySubjectAndEndsAfterTheLast()
        {
            QuadProbeSprite main = MakeSprite(Color.white);
            QuadProbeSprite first = MakeSprite(Color.white);
            QuadProbeSprite second = MakeSprite(Color.white);
            YqTransition t = Make("fade", main.gameObject);
            t.AddExtraSubject(first.gameObject);
            t.AddExtraSubject(second.gameObject);
            Fade(t, 0.5f);
            t.Start();
            Assert.AreEqual(3, YqAnimationRunner.RunningCount);
            YqAnimationRunner.instance.StopAll(first);   // one ends early: not yet the run's end
            Assert.AreEqual(0, m_Ends);
            Frames(9);
            Assert.AreEqual(1, m_Ends);
            Assert.AreEqual(0f, main.color.a);
            Assert.AreEqual(0f, second.color.a);
        }

        [Test]
        public void ALoopingElementDoesNotHoldTheEndBack()
        {
            GameObject go = Make("looper");
            YqTransition t = Make("idle", go);
            Move(t, YqAnimation.VALUE_MODE.Relative, new Vector3(1, 0, 0), -1f);
            YqTweenSettings scale = t.AddElementOfType(YqAnimation.ANIM_TYPE.Scale);
            scale.vectorA = new Vector3(2, 2, 2);
            scale.duration = 1f;
            t.Start();
            Frames(16);
            Assert.AreEqual(1, m_Ends);
            Assert.IsFalse(t.IsRunning, "only the looping tween runs");
            Assert.IsTrue(t.AnyRunning);
            t.Stop();
            Assert.AreEqual(2, m_Ends, "stopping the looping rest ends the run once more");
            Assert.IsFalse(t.AnyRunning);
        }

        [Test]
        public void RestartingEndsTheInterruptedRunFirst()
        {
            GameObject go = Make("restarted");
            YqTransition t = Make("again", go);
            int prepared = 0;
            t.add_PrepareDelegate(x => ++prepared);
            Move(t, YqAnimation.VALUE_MODE.Absolute, new Vector3(1, 0, 0), 1f);
            t.Start();
            Frames(3);
            t.Start();
            Assert.AreEqual(1, m_Ends, "the interrupted run");
            Assert.AreEqual(2, prepared);
            Assert.AreEqual(1, YqAnimationRunner.RunningCount);
            Frames(16);
            Assert.AreEqual(2, m_Ends);
        }

        [Test]
        public void StopPutsRelativeMovesAtTheirEndAndLeavesAbsoluteOnesHalfWay()
        {
            GameObject rel = Make("relative");
            GameObject abs = Make("absolute");
            YqTransition relative = Make("r", rel);
            YqTransition absolute = Make("a", abs);
            Move(relative, YqAnimation.VALUE_MODE.Relative, new Vector3(2, 0, 0), 1f);
            Move(absolute, YqAnimation.VALUE_MODE.Absolute, new Vector3(2, 0, 0), 1f);
            relative.Start();
            absolute.Start();
            EngineProbe.RunFrames(8, 0.0625f);
            relative.Stop();
            absolute.Stop();
            Assert.AreEqual(2, m_Ends);
            Assert.AreEqual(2f, rel.transform.localPosition.x);
            Assert.AreEqual(1f, abs.transform.localPosition.x, 1e-5f);
            absolute.End();
            relative.Stop();
            Assert.AreEqual(2, m_Ends, "an idle transition raises nothing");
        }

        [Test]
        public void NothingStartableEndsAtOnce()
        {
            YqTransition nobody = Make("nobody", null);
            Move(nobody, YqAnimation.VALUE_MODE.Absolute, Vector3.one, 1f);
            nobody.Start();
            Assert.AreEqual(1, m_Ends, "no subject: ended at once, a waiting panel is not stuck");

            GameObject plain = Make("no sprite");
            YqTransition noSprite = Make("fade", plain);
            Fade(noSprite, 1f);
            noSprite.Start();
            Assert.AreEqual(2, m_Ends, "the colour element has no sprite to fade");
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);

            GameObject broken = Make("broken");
            YqTransition nan = Make("broken settings", broken);
            Move(nan, YqAnimation.VALUE_MODE.Absolute, Vector3.one, float.NaN);
            using (var log = new LogRecorder())
            {
                nan.Start();
                Assert.IsTrue(log.Contains("\"broken settings\""), "the error names the transition");
            }
            Assert.AreEqual(3, m_Ends);
            Frames(2);
            Assert.AreEqual(Vector3.zero, broken.transform.localPosition, "no NaN written");
        }

        [Test]
        public void ALevelLoadLeavesTheTransitionNoHoldOnReusedTweens()
        {
            GameObject go = Make("survivor");
            GameObject other = Make("other");
            YqTransition t = Make("slide", go);
            Move(t, YqAnimation.VALUE_MODE.Absolute, new Vector3(5, 0, 0), 1f);
            t.Start();
            YqAnimationRunner.instance.SendMessage("OnLevelWasLoaded", 1);
            // The aborted tween now serves another start.
            var calls = new TweenCalls();
            YqAnimPosition.RunTo(other, YqAnimation.VALUE_MODE.Absolute, new Vector3(1, 0, 0), YqAnimation.Linear, 1f, 0f, null, calls.onEnd);
            Assert.IsFalse(t.AnyRunning);
            t.Stop();
            Assert.AreEqual(0, calls.ends, "the transition does not stop someone else's tween");
            Assert.AreEqual(1, YqAnimationRunner.RunningCount);
        }

        [Test]
        public void ATweenWhoseSubjectDiesEndsItsRecordOnce()
        {
            GameObject go = Make("doomed");
            YqTransition t = Make("two moves", go);
            Move(t, YqAnimation.VALUE_MODE.Relative, Vector3.one, 1f);
            Move(t, YqAnimation.VALUE_MODE.Relative, Vector3.one, 2f);
            t.Start();
            Frames(2);
            made.Remove(go);
            Object.DestroyImmediate(go);
            Frames(4);
            Assert.AreEqual(1, m_Ends, "the run ends once when its subject is gone");
            Assert.IsFalse(t.AnyRunning);
            GameObject next = Make("next");
            t.MainSubject = next;
            t.Start();
            Frames(31);
            Assert.AreEqual(2, m_Ends, "the records are sound for the next run");
        }

        [Test]
        public void CopiesBetweenSets()
        {
            var source = new YqTransition("normal");
            YqTweenSettings s = Move(source, YqAnimation.VALUE_MODE.Explicit, new Vector3(1, 2, 3), 0.25f);
            s.easing = YqAnimation.EASE_KIND.QuadOut;
            source.AddElementOfType(YqAnimation.ANIM_TYPE.SpriteColorB);
            var set = new YqTransitionSet(new[] { source, new YqTransition("over"), new YqTransition("down") });
            set.transitions[2].AddElement();   // edited by hand: modified

            var missing = new YqTransitionSet();
            missing.transitions = null;
            set.CloneTo(missing);
            Assert.IsNull(missing.transitions, "a set without an array is left alone");

            var clone = new YqTransitionSet(new YqTransition[1]);
            set.CloneTo(clone, true);
            Assert.AreEqual(new[] { "normal", "over", "down" }, clone.GetNames());
            Assert.AreEqual(2, clone.transitions[0].animTypes.Length);
            Assert.AreEqual(YqAnimation.EASE_KIND.QuadOut, clone.transitions[0].settings[0].easing);
            Assert.AreSame(clone.transitions[0], clone.transitions[0].settings[0].Owner, "owned by the copy");
            Assert.AreNotSame(source.settings[0], clone.transitions[0].settings[0]);
            Assert.IsTrue(clone.transitions[2].modified, "the flag copied");

            set.CopyToOthers(0);
            Assert.AreEqual(2, set.transitions[1].animTypes.Length, "an unmodified one takes the copy");
            Assert.AreEqual(1, set.transitions[2].animTypes.Length, "a modified one keeps its own");
            set.CopyToOthers(0, true);
            Assert.AreEqual(2, set.transitions[2].animTypes.Length);
            Assert.AreEqual(new[] { "0 - Position", "1 - SpriteColorB" }, set.transitions[2].GetElementLabels());

            var target = new YqTransitionSet(new[] { new YqTransition("x") });
            set.CopyTo(target);
            Assert.AreEqual("x", target.transitions[0].name, "CopyTo keeps the name");
            Assert.IsFalse(target.transitions[0].modified);
            Assert.AreEqual(new Vector3(1, 2, 3), target.transitions[0].settings[0].vectorA);
        }

        [Test]
        public void ElementEditsMarkTheTransitionModified()
        {
            var t = new YqTransition("edited");
            Assert.AreEqual(0, t.AddElement());
            Assert.AreEqual(YqAnimation.ANIM_TYPE.Position, t.animTypes[0]);
            t.modified = false;
            t.SetElementType(0, YqAnimation.ANIM_TYPE.Position);
            Assert.IsFalse(t.modified, "the same kind");
            t.SetElementType(5, YqAnimation.ANIM_TYPE.Scale);
            Assert.IsFalse(t.modified, "beyond the end: ignored");
            t.SetElementType(0, YqAnimation.ANIM_TYPE.Scale);
            Assert.IsTrue(t.modified);
            t.RemoveElement(0);
            Assert.AreEqual(0, t.animTypes.Length);
            Assert.AreEqual(0, t.settings.Length);
            Assert.IsFalse(new YqTweenSettings(t).DrawEditor(YqAnimation.ANIM_TYPE.Position), "no editing tool: nothing changes");
        }
    }
}
