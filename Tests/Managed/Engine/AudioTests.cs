using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Halves every sample it is given.
    public class HalvingFilter : MonoBehaviour
    {
        public int blocks;
        public int threadID;
        void OnAudioFilterRead(float[] data, int channels)
        {
            ++blocks;
            threadID = System.Threading.Thread.CurrentThread.ManagedThreadId;
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 0.5f;
        }
    }

    // Writes a constant: as the channel of a source without a clip it is a generator.
    public class ConstantFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.25f;
        }
    }

    // Zeroes the block, then throws: the block must pass on unchanged.
    public class ThrowingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.0f;
            throw new InvalidOperationException("filter failed");
        }
    }

    [TestFixture]
    public class AudioTests
    {
        static readonly double ToneRms = 0.5 / Math.Sqrt(2.0);
        readonly List<Object> made = new List<Object>();

        [SetUp]
        public void StartAudio()
        {
            AudioProbe.Start();
        }

        [TearDown]
        public void StopAudio()
        {
            foreach (Object o in made)
                if (o != null)
                    Object.DestroyImmediate(o);
            made.Clear();
            AudioProbe.Stop();
        }

        GameObject Made(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        AudioSource Source(AudioClip clip)
        {
            AudioSource source = Made("source").AddComponent<AudioSource>();
            source.clip = clip;
            return source;
        }

        AudioClip Tone(float seconds)
        {
            AudioClip clip = AudioProbe.ToneClip(seconds, 0.5f, 440.0f, 1);
            made.Add(clip);
            return clip;
        }

        static void MixSecond()
        {
            AudioProbe.Update();
            AudioProbe.Mix(44100);
        }

        [Test]
        public void ListenerFilterHalvesEverySourceButNotOneShots()
        {
            GameObject ear = Made("ear");
            ear.AddComponent<AudioListener>();
            HalvingFilter filter = ear.AddComponent<HalvingFilter>();
            AudioSource source = Source(Tone(1.0f));
            source.Play();
            MixSecond();
            Assert.AreEqual(ToneRms / 2, AudioProbe.Rms(0, 0, 44100), 1e-3);
            Assert.AreEqual(ToneRms / 2, AudioProbe.Rms(1, 0, 44100), 1e-3);
            Assert.Greater(filter.blocks, 0);

            source.Stop();
            Source(null).PlayOneShot(Tone(1.0f));
            MixSecond();
            Assert.AreEqual(ToneRms, AudioProbe.Rms(0, 44100, 88200), 1e-3);
        }

        [Test]
        public void FilterRunsOnTheMixerThreadWhenTheKitMixesThere()
        {
            GameObject ear = Made("ear");
            ear.AddComponent<AudioListener>();
            HalvingFilter filter = ear.AddComponent<HalvingFilter>();
            AudioSource source = Source(Tone(1.0f));
            source.loop = true;
            source.Play();
            AudioProbe.Update();
            AudioProbe.MixOnMixerThread(44100);
            Assert.AreEqual(ToneRms / 2, AudioProbe.Rms(0, 0, 44100), 1e-3);
            Assert.Greater(filter.blocks, 0);
            Assert.AreNotEqual(System.Threading.Thread.CurrentThread.ManagedThreadId, filter.threadID);
            // Twice: the mixer thread attached and detached the first time, and attaches again.
            AudioProbe.MixOnMixerThread(4410);
            Assert.AreEqual(ToneRms / 2, AudioProbe.Rms(0, 44100, 44100 + 4410), 1e-3);
        }

        [Test]
        public void DisabledFilterLeavesTheSoundUnchanged()
        {
            GameObject ear = Made("ear");
            ear.AddComponent<AudioListener>();
            HalvingFilter filter = ear.AddComponent<HalvingFilter>();
            filter.enabled = false;
            Source(Tone(1.0f)).Play();
            MixSecond();
            Assert.AreEqual(ToneRms, AudioProbe.Rms(0, 0, 44100), 1e-3);
            Assert.AreEqual(0, filter.blocks);
        }

        [Test]
        public void FilterOnTheSourceActsOnItsOwnSound()
        {
            AudioSource source = Source(Tone(1.0f));
            source.gameObject.AddComponent<HalvingFilter>();
            source.Play();
            MixSecond();
            Assert.AreEqual(ToneRms / 2, AudioProbe.Rms(0, 0, 44100), 1e-3);
        }

        [Test]
        public void SourceWithoutAClipPlaysItsFilter()
        {
            AudioSource source = Source(null);
            source.gameObject.AddComponent<ConstantFilter>();
            source.Play();
            Assert.IsTrue(source.isPlaying);
            MixSecond();
            Assert.AreEqual(0.25, AudioProbe.Rms(0, 0, 44100), 1e-4);
            Assert.AreEqual(0.25, AudioProbe.Rms(1, 0, 44100), 1e-4);
        }

        [Test]
        public void ThrowingFilterIsLoggedAndPassesTheBlockOn()
        {
            GameObject ear = Made("ear");
            ear.AddComponent<AudioListener>();
            ear.AddComponent<ThrowingFilter>();
            using (LogRecorder log = new LogRecorder())
            {
                Source(Tone(1.0f)).Play();
                MixSecond();
                Assert.AreEqual(ToneRms, AudioProbe.Rms(0, 0, 44100), 1e-3);
                Assert.IsTrue(log.Entries.Exists(e => e.type == LogType.Exception && e.condition.Contains("filter failed")));
            }
        }

        [Test]
        public void CreatedClipPlaysWhatItsReaderWrites()
        {
            PlayCreatedClip(false);
        }

        [Test]
        public void StreamedCreatedClipPlaysWhatItsReaderWrites()
        {
            PlayCreatedClip(true);
        }

        void PlayCreatedClip(bool stream)
        {
            int position = 0;
            int seeks = 0;
            AudioClip clip = AudioClip.Create("made", 44100, 1, 44100, false, stream,
                data =>
                {
                    for (int i = 0; i < data.Length; ++i, ++position)
                        data[i] = 0.5f * (float)Math.Cos(2 * Math.PI * 440 * position / 44100.0);
                },
                p => ++seeks);
            made.Add(clip);
            Assert.AreEqual(44100, clip.samples);
            Assert.AreEqual(1, clip.channels);
            Assert.AreEqual(44100, clip.frequency);
            Assert.AreEqual(1.0f, clip.length, 1e-3f);
            if (!stream)
                Assert.AreEqual(44100, position);
            Source(clip).Play();
            MixSecond();
            Assert.AreEqual(ToneRms, AudioProbe.Rms(0, 0, 44100), 2e-3);
            Assert.AreEqual(880, AudioProbe.ZeroCrossings(0, 0, 44100), 2);
        }

        [Test]
        public void CreateRefusesANullNameAndImpossibleSizes()
        {
            Assert.Throws<NullReferenceException>(() => AudioClip.Create(null, 10, 1, 44100, false, false));
            int[][] cases = { new[] { 0, 1, 44100 }, new[] { 10, 0, 44100 }, new[] { 10, 1, 0 }, new[] { 0x40000000, 2, 44100 } };
            foreach (int[] c in cases)
            {
                AudioClip clip = AudioClip.Create("bad", c[0], c[1], c[2], false, false);
                made.Add(clip);
                Assert.AreEqual(0, clip.samples);
                Assert.AreEqual(0.0f, clip.length);
                Assert.AreEqual(37, AudioProbe.LastError());
                // No channels: sample access copies nothing.
                float[] data = { 7, 7 };
                clip.GetData(data, 0);
                clip.SetData(data, 0);
                Assert.AreEqual(7.0f, data[0]);
            }
        }

        [Test]
        public void GetDataFillsWholeFramesOnly()
        {
            AudioClip clip = AudioProbe.ToneClip(0.1f, 0.5f, 440.0f, 2);
            made.Add(clip);
            float[] data = new float[1001];
            data[1000] = 42.0f;
            clip.GetData(data, 0);
            Assert.AreEqual(0.5f, data[0], 1e-4f);
            Assert.AreEqual(0.5f, data[1], 1e-4f);
            Assert.AreNotEqual(0.0f, data[999]);
            Assert.AreEqual(42.0f, data[1000]);
            float[] written = { 0.25f, -0.25f, 0.125f };
            clip.SetData(written, 3);
            float[] back = new float[2];
            clip.GetData(back, 3);
            Assert.AreEqual(0.25f, back[0], 1e-4f);
            Assert.AreEqual(-0.25f, back[1], 1e-4f);
        }

        [Test]
        public void DelayedPlaySoundsExactlyItsDelayAfterTheNextUpdateAndWarnsOnce()
        {
            AudioSource source = Source(Tone(0.1f));
            AudioProbe.Mix(1000);
            using (LogRecorder log = new LogRecorder())
            {
                source.Play(44100);
                Assert.AreEqual(1, log.Entries.Count);
                Assert.IsTrue(log.Has("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", LogType.Warning));
                AudioProbe.Mix(500);
                long clock = AudioProbe.MixerClock();
                AudioProbe.Update();
                AudioProbe.Mix(50000);
                Assert.AreEqual(clock + 44100, AudioProbe.FirstSounding(0));
                source.Play();
                Assert.AreEqual(1, log.Entries.Count);
            }
        }

        [Test]
        public void PitchRefusesInfinityAndNaNWithWarnings()
        {
            AudioSource source = Source(null);
            source.pitch = 1.5f;
            using (LogRecorder log = new LogRecorder())
            {
                source.pitch = float.PositiveInfinity;
                source.pitch = float.NegativeInfinity;
                source.pitch = float.NaN;
                Assert.AreEqual(1.5f, source.pitch);
                Assert.AreEqual(2, log.Entries.FindAll(e => e.condition == "Attempt to set pitch to infinite value from script ignored!" && e.type == LogType.Warning).Count);
                Assert.IsTrue(log.Has("Attempt to set pitch to NaN value from script ignored!", LogType.Warning));
            }
            Object.DestroyImmediate(source);
            Assert.DoesNotThrow(() => source.pitch = float.NaN);
            Assert.DoesNotThrow(() => source.PlayOneShot(null));
            Assert.Throws<NullReferenceException>(() => source.pitch = 2.0f);
            Assert.Throws<NullReferenceException>(() => { float v = source.volume; });
        }

        [Test]
        public void VolumeIsClampedAndClipsAreSetAndCleared()
        {
            AudioSource source = Source(null);
            source.volume = 2.0f;
            Assert.AreEqual(1.0f, source.volume);
            source.volume = -1.0f;
            Assert.AreEqual(0.0f, source.volume);
            AudioClip clip = Tone(0.1f);
            source.clip = clip;
            Assert.AreEqual(clip, source.clip);
            Object.DestroyImmediate(clip);
            source.clip = clip;
            Assert.IsNull(source.clip);
        }

        [Test]
        public void PauseStopsPlayingUntilPlayResumesAndGlobalPauseHoldsIt()
        {
            AudioSource source = Source(Tone(1.0f));
            source.loop = true;
            source.Play();
            Assert.IsTrue(source.isPlaying);
            AudioProbe.Mix(1000);
            source.Pause();
            Assert.IsFalse(source.isPlaying);
            Assert.AreEqual(1000, source.timeSamples);
            source.Play();
            Assert.IsTrue(source.isPlaying);
            AudioProbe.SetPaused(true);
            Assert.IsFalse(source.isPlaying);
            AudioProbe.Mix(1000);
            AudioProbe.SetPaused(false);
            Assert.IsTrue(source.isPlaying);
            Assert.AreEqual(1000, source.timeSamples);
            source.mute = true;
            source.Stop();
            Assert.IsFalse(source.isPlaying);
        }

        [Test]
        public void DisabledSourceWarns()
        {
            AudioSource source = Source(Tone(0.1f));
            source.enabled = false;
            using (LogRecorder log = new LogRecorder())
            {
                source.Play();
                source.PlayOneShot(source.clip, 0.5f);
                Assert.AreEqual(2, log.Entries.FindAll(e => e.condition == "Can not play a disabled audio source").Count);
            }
        }
    }
}
