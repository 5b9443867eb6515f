using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The clip-playing tween over the object's Animation component, on real frames.
    [TestFixture]
    public class ClipTweenTests : TweenFixture
    {
        Animation m_Animation;
        AnimationClip m_Clip, m_Other;

        [SetUp]
        public void MakeAnimatedObject()
        {
            m_Clip = new AnimationClip();
            m_Clip.name = "slide";
            m_Clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0f, 0f, 1f, 10f));
            m_Animation = Make("animated").AddComponent<Animation>();
            m_Animation.AddClip(m_Clip, "slide");
            m_Other = new AnimationClip();
            m_Other.name = "bob";
            m_Other.SetCurve("", typeof(Transform), "localPosition.y", AnimationCurve.CreateLinear(0f, 0f, 5f, 1f));
            m_Animation.AddClip(m_Other, "bob");
            m_Animation.Play("bob");
        }

        [TearDown]
        public void DestroyClip()
        {
            Object.DestroyImmediate(m_Clip);
            Object.DestroyImmediate(m_Other);
        }

        [Test]
        public void PlainPlayEndsInTheFirstStepAfterTheClipStops()
        {
            var calls = new TweenCalls();
            YqAnimPlayAnimation a = YqAnimPlayAnimation.Run(m_Animation.gameObject, "slide", 0f, 0f, 0f, calls.onStart, calls.onEnd);
            Assert.AreEqual(1, calls.starts, "a zero delay raises the start inside Run");
            Assert.IsFalse(m_Animation.IsPlaying("slide"), "played by the runner's first step");
            Frames(1);
            Assert.IsTrue(a.Started);
            Assert.IsTrue(m_Animation.IsPlaying("slide"));
            Assert.IsFalse(m_Animation.IsPlaying("bob"), "played outright: the other clip stopped");
            Frames(10);
            Assert.AreEqual(0, calls.ends, "the clip is still playing");
            m_Animation.Stop("slide");
            Assert.AreEqual(0, calls.ends);
            Frames(1);
            Assert.AreEqual(1, calls.ends, "the first step after the clip stopped");
            Frames(2);
            Assert.AreEqual(1, calls.ends);
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);
        }

        [Test]
        public void AWeightOrDurationBlendsInstead()
        {
            YqAnimPlayAnimation.Run(m_Animation.gameObject, "slide", 1f, 0.3f, 0f, null, null);
            Frames(2);
            Assert.IsTrue(m_Animation.IsPlaying("slide"));
            Assert.IsTrue(m_Animation.IsPlaying("bob"), "blended in beside the other clip");
        }

        [Test]
        public void ADelayRaisesNoStartAndPausingDoesNotHoldIt()
        {
            var calls = new TweenCalls();
            YqAnimPlayAnimation a = YqAnimPlayAnimation.Run(m_Animation.gameObject, "slide", 0f, 0f, 0.5f, calls.onStart, calls.onEnd);
            YqAnimationRunner.instance.PauseAll();
            Frames(7);
            Assert.IsFalse(a.Started);
            Frames(1);
            Assert.IsTrue(a.Started, "the delay ran out although all tweens were paused");
            Assert.IsTrue(m_Animation.IsPlaying("slide"));
            m_Animation.Stop();
            Frames(1);
            Assert.AreEqual(0, calls.starts, "no start delegate after a delay");
            Assert.AreEqual(1, calls.ends);
        }

        [Test]
        public void AVanishedAnimationEndsTheTweenOnce()
        {
            var calls = new TweenCalls();
            YqAnimPlayAnimation.Run(m_Animation.gameObject, "slide", 0f, 0f, 0f, null, calls.onEnd);
            Frames(2);
            Object.DestroyImmediate(m_Animation);
            Frames(3);
            Assert.AreEqual(1, calls.ends);
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);

            YqAnimPlayAnimation none = YqAnimPlayAnimation.Run(Make("no animation"), "slide", 0f, 0f, 0f, calls.onStart, null);
            Assert.IsFalse(none.Running, "no animation component: nothing starts");
            Assert.AreEqual(0, calls.starts);
        }

        [Test]
        public void AClipElementOfATransitionEndsTheRun()
        {
            var t = new YqTransition("play");
            int ends = 0;
            t.add_EndDelegate(x => ++ends);
            t.MainSubject = m_Animation.gameObject;
            YqTweenSettings s = t.AddElementOfType(YqAnimation.ANIM_TYPE.PlayAnimation);
            s.name = "slide";
            t.Start();
            Frames(1);
            Assert.IsTrue(m_Animation.IsPlaying("slide"));
            Frames(3);
            Assert.AreEqual(0, ends);
            m_Animation.Stop();
            Frames(1);
            Assert.AreEqual(1, ends);
        }
    }
}
