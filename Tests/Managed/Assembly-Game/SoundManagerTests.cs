using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    static class AudioProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Start();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Stop();
    }
}

namespace GameTests
{
    using OrvelEngineTests;

    // The effect pool on the engine's audio over its null output.
    [TestFixture]
    public class SoundManagerTests
    {
        SoundManager sounds;
        AudioClip clip, other;

        [SetUp]
        public void StartAudio()
        {
            AudioProbe.Start();
            sounds = GameRoot.get_SoundManager();
            Assert.IsNotNull(sounds);
            sounds.StopAllSounds();
            foreach (SoundSlot slot in sounds.effectSlots)
                slot.paused = false;
            clip = AudioClip.Create("tick", 44100, 1, 44100, false, false);
            other = AudioClip.Create("crunch", 44100, 1, 44100, false, false);
        }

        [TearDown]
        public void StopAudio()
        {
            sounds.StopAllSounds();
            foreach (SoundSlot slot in sounds.effectSlots)
                slot.paused = false;
            GameResources.get_Sounds().soundOn = true;
            Object.DestroyImmediate(clip);
            Object.DestroyImmediate(other);
            AudioProbe.Stop();
        }

        [Test]
        public void EffectsTakeTheHighestFreeSlotAndTheEleventhGetsNone()
        {
            int first = sounds.PlaySound(clip);
            int second = sounds.PlaySound(clip);
            Assert.AreEqual(first + 1, second, "handles count up");
            Assert.AreEqual(first, sounds.effectSlots[9].handle);
            Assert.AreEqual(second, sounds.effectSlots[8].handle);
            for (int i = 2; i < SoundManager.EffectSlotCount; ++i)
                Assert.AreNotEqual(-1, sounds.PlaySound(other));
            Assert.AreEqual(-1, sounds.PlaySound(other), "ten sounds already play");
            Assert.AreEqual(2, sounds.CountPlaying(clip));
        }

        [Test]
        public void ASharedSoundStopsAfterAsManyStopsAsHolders()
        {
            int handle = sounds.PlayClip(clip, true, true);
            Assert.AreEqual(handle, sounds.PlayClip(clip, true, true), "the playing clip is shared");
            SoundSlot slot = sounds.effectSlots[9];
            Assert.AreEqual(2, slot.refCount);
            sounds.StopSource(handle);
            Assert.IsTrue(slot.source.isPlaying);
            sounds.StopSource(handle);
            Assert.IsFalse(slot.source.isPlaying);
        }

        [Test]
        public void PausedSlotsStayTakenAndStaleHandlesTouchNothing()
        {
            int handle = sounds.PlaySound(clip);
            sounds.PauseSource(handle);
            Assert.IsTrue(sounds.IsPaused(handle));
            int beside = sounds.PlaySound(other);
            Assert.AreEqual(beside, sounds.effectSlots[8].handle, "a paused slot is not free");
            Assert.AreEqual(handle, sounds.effectSlots[9].handle);
            sounds.ResumeSource(handle);
            Assert.IsFalse(sounds.IsPaused(handle));
            sounds.StopSource(handle);
            sounds.StopSource(beside);
            int next = sounds.PlaySound(other);
            Assert.AreEqual(next, sounds.effectSlots[9].handle, "the slot is reused under a new handle");
            sounds.StopSource(handle);
            Assert.IsTrue(sounds.effectSlots[9].source.isPlaying, "the old handle no longer names it");
            sounds.StopSource(-1);
        }

        [Test]
        public void PauseEventsPauseAndResumeTheBagsAndGroceriesSounds()
        {
            GameObject bagObject = new GameObject("Bag");
            GameObject groceryObject = new GameObject("Grocery");
            try
            {
                BagController bag = bagObject.AddComponent<BagController>();
                QOB_Grocery grocery = groceryObject.AddComponent<QOB_Grocery>();
                bag.soundHandle = sounds.PlayClip(clip, false, true);
                grocery.soundHandle = sounds.PlayClip(other, false, true);
                EventDispatcher.Raise(new EventBase((int)GameEventKind.PauseChanged, true));
                Assert.IsTrue(sounds.IsPaused(bag.soundHandle));
                Assert.IsTrue(sounds.IsPaused(grocery.soundHandle));
                EventDispatcher.Raise(new EventBase((int)GameEventKind.PauseChanged, false));
                Assert.IsFalse(sounds.IsPaused(bag.soundHandle));
                Assert.IsFalse(sounds.IsPaused(grocery.soundHandle));
                // Scoring the bag stops the grocery's sound and forgets its handle.
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagScored, bag.info));
                Assert.AreEqual(-1, grocery.soundHandle);
                Assert.AreEqual(1, sounds.CountPlaying(clip));
                Assert.AreEqual(0, sounds.CountPlaying(other));
            }
            finally
            {
                Object.DestroyImmediate(bagObject);
                Object.DestroyImmediate(groceryObject);
            }
        }

        [Test]
        public void WithSoundOffNothingStarts()
        {
            GameResources.get_Sounds().soundOn = false;
            Assert.AreEqual(-1, sounds.PlaySound(clip));
            Assert.AreEqual(-1, sounds.PlayClip(null, false, false));
            Assert.AreEqual(0, sounds.CountPlaying(clip));
        }
    }
}
