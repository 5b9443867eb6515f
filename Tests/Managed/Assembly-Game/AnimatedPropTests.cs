using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    // A prop cube with an animation, driven on real frames; sounds through the engine's audio.
    [TestFixture]
    public class AnimatedPropTests
    {
        const float Frame = 1.0f / 60.0f;
        GameObject prop, holder;
        AnimatedProp driver;
        Animation animation;
        AudioClip sound;
        AnimationClip[] clips = new AnimationClip[5];

        [SetUp]
        public void MakeProp()
        {
            BagWorldFixture.PrepareRoot();
            AudioProbe.Start();
            GameRoot.get_SoundManager().StopAllSounds();
            prop = GameObject.CreatePrimitive(PrimitiveType.Cube);
            prop.name = AnimatedProp.PropObjectName;
            animation = prop.AddComponent<Animation>();
            animation.animateOnlyIfVisible = false;
            holder = new GameObject("PropDriver");
            driver = holder.AddComponent<AnimatedProp>();
            sound = AudioClip.Create("creak", 44100 * 5, 1, 44100, false, false);
            for (int i = 0; i < clips.Length; ++i)
            {
                clips[i] = new AnimationClip();
                clips[i].SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0f, 0f, 0.5f, i + 1));
                driver.StateRecord(i + 1).clip = clips[i];
            }
            driver.Bind();
        }

        [TearDown]
        public void RemoveProp()
        {
            GameRoot.get_SoundManager().StopAllSounds();
            Object.DestroyImmediate(prop);
            Object.DestroyImmediate(holder);
            Object.DestroyImmediate(sound);
            foreach (AnimationClip clip in clips)
                Object.DestroyImmediate(clip);
            AudioProbe.Stop();
        }

        [Test]
        public void BindFindsThePropByName()
        {
            Assert.AreSame(animation, driver.animation);
            Assert.AreSame(prop.renderer, driver.propRenderer);
            Assert.AreEqual(0, driver.currentState);

            prop.name = "Elsewhere";
            driver.Bind();
            Assert.IsNull((object)driver.animation);
            driver.SetState(2);
            Assert.AreEqual(0, driver.currentState, "without a prop nothing changes");
        }

        static readonly object[] Frames =
        {
            new object[] { 1, 0.0f }, new object[] { 2, 0.25f }, new object[] { 3, 0.5f }, new object[] { 4, 0.75f },
            new object[] { 5, 0.75f }, new object[] { 0, 0.0f }, new object[] { 6, 0.0f }, new object[] { -1, 0.0f },
        };

        [TestCaseSource("Frames")]
        public void EachStateHasItsFrameOfTheStrip(int state, float offset)
        {
            Assert.AreEqual(new Vector2(offset, 0.0f), AnimatedProp.FrameOf(state));
        }

        // Each clip moves the prop from 0 to its state's number in 0.5 s. Sampled at one and a
        // half lengths, a clamped clip holds its end and a looping one is halfway again.
        static readonly object[] Wraps =
        {
            new object[] { 4, false, 4.0f }, new object[] { 5, false, 5.0f },
            new object[] { 2, true, 1.0f }, new object[] { 4, true, 2.0f }, new object[] { 1, true, 0.5f },
        };

        [TestCaseSource("Wraps")]
        public void EachStatePlaysItsClipWithItsWrap(int state, bool loop, float x)
        {
            driver.StateRecord(state).loop = loop;
            driver.SetState(state);
            Assert.AreEqual(state, driver.currentState);
            string clipName = AnimatedProp.ClipNames[state - 1];
            Assert.IsTrue(animation.IsPlaying(clipName));
            animation[clipName].normalizedTime = 1.5f;
            animation.Sample();
            Assert.AreEqual(x, prop.transform.localPosition.x, 1e-3f);
        }

        [TestCase(1)]
        [TestCase(2)]
        [TestCase(3)]
        public void TheFirstThreeStatesPlayOnce(int state)
        {
            driver.SetState(state);
            string clipName = AnimatedProp.ClipNames[state - 1];
            animation[clipName].normalizedTime = 1.5f;
            animation.Sample();
            Assert.AreNotEqual(state * 0.5f, prop.transform.localPosition.x, "a clip played once does not wrap around");
        }

        [Test]
        public void ARepeatedStatePlaysOnceAndStateZeroPlaysNothing()
        {
            SoundManager sounds = GameRoot.get_SoundManager();
            driver.state3.sound = sound;
            driver.state3.loopSound = true;
            driver.SetState(3);
            Assert.AreEqual(1, sounds.CountPlaying(sound));
            SoundSlot slot = sounds.effectSlots[9];
            Assert.AreSame(sound, slot.source.clip);
            string clipName = AnimatedProp.ClipNames[2];
            animation[clipName].normalizedTime = 0.5f;
            driver.SetState(3);
            Assert.AreEqual(1, slot.refCount, "the sound is not asked for again");
            animation.Sample();
            Assert.AreEqual(1.5f, prop.transform.localPosition.x, 1e-3f, "the clip is not restarted");

            driver.SetState(0);
            Assert.AreEqual(0, driver.currentState);
            Assert.IsFalse(animation.isPlaying);
            Assert.AreEqual(1, slot.refCount, "state 0 plays no sound");
        }
    }
}
