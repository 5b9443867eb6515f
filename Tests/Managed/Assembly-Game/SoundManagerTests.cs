using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;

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
        public void AHandleReachesNoSlotThatNeverPlayedIt()
        {
            // A second manager's slots have played nothing; an earlier sound's handle (0 is the
            // first ever given) must not reach them.
            int earlier = sounds.PlaySound(clip);
            GameObject host = new GameObject("fresh sounds");
            try
            {
                SoundManager fresh = host.AddComponent<SoundManager>();
                EngineProbe.RunFrames(1, 1.0f / 60.0f);
                foreach (int handle in new[] { 0, earlier })
                {
                    fresh.SetPitch(handle, 2.0f);
                    fresh.SetSourceVolume(handle, 0.25f);
                    Assert.IsFalse(fresh.IsPaused(handle));
                }
                foreach (SoundSlot slot in fresh.effectSlots)
                    if (slot.source != null)
                    {
                        Assert.AreEqual(1.0f, slot.source.pitch, 1e-6f, "no pitch set through a foreign handle");
                        Assert.AreNotEqual(0.25f, slot.source.volume, "no volume set through a foreign handle");
                    }
            }
            finally
            {
                Object.DestroyImmediate(host);
            }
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
        public void EffectsStartAtTheEffectsVolumeLastSet()
        {
            try
            {
                sounds.SetEffectsVolume(0.25f);
                int handle = sounds.PlaySound(clip);
                Assert.AreEqual(handle, sounds.effectSlots[9].handle);
                Assert.AreEqual(0.25f, sounds.effectSlots[9].source.volume);
            }
            finally
            {
                sounds.SetEffectsVolume(1.0f);
            }
        }

        [Test]
        public void HolderCountsStopAtZeroSoALaterHolderCanStopTheLoop()
        {
            int handle = sounds.PlayClip(clip, true, true);
            SoundSlot slot = sounds.effectSlots[9];
            sounds.StopSource(handle);
            sounds.StopSource(handle);
            sounds.StopSource(handle);
            Assert.AreEqual(0, slot.refCount);
            Assert.IsFalse(slot.source.isPlaying);
            // Resuming the handle starts its slot again; one stop must end it.
            sounds.ResumeSource(handle);
            Assert.IsTrue(slot.source.isPlaying);
            sounds.StopSource(handle);
            Assert.IsFalse(slot.source.isPlaying);
        }

        [Test]
        public void ThirteenSourcesOnChildrenOfAnObjectKeptAcrossLevelLoads()
        {
            GameObject host = new GameObject("fresh sounds");
            try
            {
                SoundManager fresh = host.AddComponent<SoundManager>();
                Assert.AreEqual(13, host.transform.childCount);
                int effects = 0, ambience = 0, music = 0;
                for (int i = 0; i < host.transform.childCount; ++i)
                {
                    Transform child = host.transform.GetChild(i);
                    Assert.IsNotNull(child.GetComponent<AudioSource>(), child.name);
                    effects += child.name == SoundManager.EffectObjectName ? 1 : 0;
                    ambience += child.name == SoundManager.AmbienceObjectName ? 1 : 0;
                    music += child.name == SoundManager.MusicObjectName ? 1 : 0;
                }
                Assert.AreEqual(new[] { 10, 1, 2 }, new[] { effects, ambience, music });
                Assert.AreSame(fresh.listener, host.GetComponent<AudioListener>());
                Assert.Contains(host.GetInstanceID(), EngineProbe.KeptAcrossLevelLoads());
            }
            finally
            {
                Object.DestroyImmediate(host);
            }
        }

        [Test]
        public void ADelayedSoundAndTheAmbienceStartAfterTheirWaitInGameTime()
        {
            sounds.PlaySoundDelayed(clip, 0.5f);
            sounds.PlayAmbience(other, 0.25f);
            EngineProbe.RunFrames(12, 1.0f / 60.0f);
            Assert.AreEqual(0, sounds.CountPlaying(clip), "0.2 s in");
            Assert.IsFalse(sounds.ambienceSource.isPlaying);
            EngineProbe.RunFrames(6, 1.0f / 60.0f);
            Assert.IsTrue(sounds.ambienceSource.isPlaying, "0.3 s in");
            Assert.AreSame(other, sounds.ambienceSource.clip);
            EngineProbe.RunFrames(13, 1.0f / 60.0f);
            Assert.AreEqual(1, sounds.CountPlaying(clip), "0.52 s in");

            // A playing ambience is not replaced; with sound off none is started at all.
            sounds.PlayAmbience(clip, 0.0f);
            EngineProbe.RunFrames(2, 1.0f / 60.0f);
            Assert.AreSame(other, sounds.ambienceSource.clip);
            sounds.StopAllSounds();
            GameResources.get_Sounds().soundOn = false;
            sounds.PlayAmbience(clip, 0.0f);
            EngineProbe.RunFrames(2, 1.0f / 60.0f);
            Assert.IsFalse(sounds.ambienceSource.isPlaying);
        }

        // Restarting a bagging level loads its scene again under the same sound manager: the new
        // mode's set-up finds the loop of the last one still playing and holds it, so one loop
        // plays, at the mode's volume, and it ends once both holders let go.
        [Test]
        public void ABaggingLevelPlayedAgainKeepsOneAmbienceLoop()
        {
            int[] handles = new int[2];
            for (int play = 0; play < 2; ++play)
            {
                GameObject level = new GameObject("Bagging level " + play);
                try
                {
                    BaggingAssets assets = level.AddComponent<BaggingAssets>();
                    assets.ambienceClip = clip;
                    assets.musicClips = new AudioClip[] { other };
                    TestBagging mode = level.AddComponent<TestBagging>();
                    mode.SpawnLevelObjects();
                    handles[play] = mode.ambienceHandle;
                    if (mode.levelObjects != null)
                        Object.DestroyImmediate(mode.levelObjects);
                }
                finally
                {
                    Object.DestroyImmediate(level);
                }
                EngineProbe.RunFrames(1, 1.0f / 60.0f);
                Assert.AreEqual(1, sounds.CountPlaying(clip), "play " + (play + 1));
            }
            Assert.AreNotEqual(-1, handles[0]);
            Assert.AreEqual(handles[0], handles[1], "the second play holds the first one's loop");
            foreach (SoundSlot slot in sounds.effectSlots)
                if (slot.source.clip == clip && slot.source.isPlaying)
                    Assert.AreEqual(0.4f, slot.source.volume, 1e-6f);
            sounds.StopSource(handles[0]);
            Assert.AreEqual(1, sounds.CountPlaying(clip), "one holder left");
            sounds.StopSource(handles[1]);
            Assert.AreEqual(0, sounds.CountPlaying(clip));
            sounds.StopMusic(0.0f);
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

    // The music pair on real frames.
    [TestFixture]
    public class MusicTests
    {
        const float Frame = 1.0f / 60.0f;
        SoundManager sounds;
        AudioClip first, second;

        [SetUp]
        public void StartAudio()
        {
            BagWorldFixture.PrepareRoot();
            AudioProbe.Start();
            sounds = GameRoot.get_SoundManager();
            sounds.StopMusic(0.0f);
            first = AudioClip.Create("first", 44100 * 20, 1, 44100, false, false);
            second = AudioClip.Create("second", 44100 * 20, 1, 44100, false, false);
        }

        [TearDown]
        public void StopAudio()
        {
            sounds.StopMusic(0.0f);
            EngineProbe.RunFrames(1, Frame);
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(second);
            AudioProbe.Stop();
        }

        float SoundingVolume(AudioClip clip)
        {
            float volume = 0.0f;
            foreach (AudioSource source in sounds.musicSources)
                if (source.clip == clip && source.isPlaying)
                    volume += source.volume;
            return volume;
        }

        // The sound switch fades the playing music out over a few frames instead of cutting it,
        // puts its volume back once it is silent, and fades it in again when switched on.
        [Test]
        public void TheMusicFadesOutAndInAroundTheSwitchRatherThanCuttingAtOnce()
        {
            sounds.PlayMusic("menu", null, new[] { first }, true, 0.0f, false);
            EngineProbe.RunFrames(1, Frame);
            AudioSource source = sounds.musicSources[sounds.currentMusic];
            float full = source.volume;
            Assert.Greater(full, 0.0f);
            GameLogLines log = new GameLogLines();
            try
            {
                // The switch set to what it already is changes nothing.
                sounds.SetMusicMuted(false);
                EngineProbe.RunFrames(2, Frame);
                Assert.AreEqual(full, source.volume, "no fade for a switch that stays on");
                sounds.SetMusicMuted(true);
                EngineProbe.RunFrames(2, Frame);
                Assert.That(source.volume, Is.GreaterThan(0.0f).And.LessThan(full), "on its way down");
                EngineProbe.RunFrames((int)(SoundManager.MuteFadeSeconds / Frame) + 2, Frame);
                Assert.AreEqual(full, source.volume, "the volume is kept for the music's return");
                Assert.IsTrue(source.isPlaying, "muted, not stopped");
                sounds.SetMusicMuted(false);
                Assert.AreEqual(0.0f, source.volume, "it comes back from silence");
                EngineProbe.RunFrames(2, Frame);
                Assert.That(source.volume, Is.GreaterThan(0.0f).And.LessThan(full), "on its way up");
                // Switched off again halfway: the fade starts from the kept volume, not the one reached.
                sounds.SetMusicMuted(true);
                Assert.AreEqual(full, source.volume);
                EngineProbe.RunFrames((int)(SoundManager.MuteFadeSeconds / Frame) + 2, Frame);
                Assert.AreEqual(full, source.volume);
                Assert.AreEqual(0, log.CountOfType(LogType.Exception) + log.CountOfType(LogType.Error), log.Joined);
            }
            finally
            {
                log.Dispose();
                sounds.SetMusicMuted(false);
                EngineProbe.RunFrames((int)(SoundManager.MuteFadeSeconds / Frame) + 2, Frame);
            }
        }

        // The switch fades only its own gain over the music: a crossfade that ends inside its fade,
        // or a volume set while it fades, out or in, keeps the volume it gave once the music is back.
        [Test]
        public void ACrossfadeOrAVolumeSetDuringTheSwitchsFadeKeepsItsVolume()
        {
            int fadeFrames = (int)(SoundManager.MuteFadeSeconds / Frame) + 2;
            try
            {
                foreach (bool muting in new[] { true, false })
                {
                    string way = muting ? "switched off" : "switched on";
                    sounds.PlayMusic("a", null, new[] { first }, true, 0.0f, false);
                    if (!muting)
                    {
                        sounds.SetMusicMuted(true);
                        EngineProbe.RunFrames(fadeFrames, Frame);
                    }
                    // A tenth of a second's crossfade, switched halfway: it ends inside the switch's fade.
                    sounds.PlayMusic("b", null, new[] { second }, true, 0.1f, false);
                    EngineProbe.RunFrames(3, Frame);
                    Assert.That(SoundingVolume(first), Is.InRange(0.2f, 0.8f), "halfway out, " + way);
                    Assert.That(SoundingVolume(second), Is.InRange(0.2f, 0.8f), "halfway in, " + way);
                    sounds.SetMusicMuted(muting);
                    EngineProbe.RunFrames(fadeFrames, Frame);
                    AudioSource source = sounds.musicSources[sounds.currentMusic];
                    Assert.AreSame(second, source.clip, way);
                    Assert.IsTrue(source.isPlaying, way);
                    sounds.SetMusicMuted(false);
                    EngineProbe.RunFrames(fadeFrames, Frame);
                    Assert.AreEqual(sounds.musicVolume, SoundingVolume(second), 1e-6f, "the crossfade's end, " + way);
                    Assert.AreEqual(0.0f, SoundingVolume(first), way);

                    // The pause menu's volume, set while the switch fades.
                    if (!muting)
                    {
                        sounds.SetMusicMuted(true);
                        EngineProbe.RunFrames(fadeFrames, Frame);
                    }
                    sounds.SetMusicMuted(muting);
                    EngineProbe.RunFrames(2, Frame);
                    sounds.SetMusicVolume(0.2f);
                    EngineProbe.RunFrames(fadeFrames, Frame);
                    sounds.SetMusicMuted(false);
                    EngineProbe.RunFrames(fadeFrames, Frame);
                    Assert.AreEqual(0.2f, SoundingVolume(second), 1e-6f, "the volume set, " + way);
                    sounds.SetMusicVolume(1.0f);
                    sounds.StopMusic(0.0f);
                }
            }
            finally
            {
                sounds.SetMusicMuted(false);
                sounds.SetMusicVolume(1.0f);
                EngineProbe.RunFrames(fadeFrames, Frame);
            }
        }

        [Test]
        public void ResetAllGivesBothMusicSourcesFullVolumeAndPitch()
        {
            sounds.PlayMusic("a", null, new[] { first }, true, 0.0f, false);
            sounds.SetMusicVolume(0.2f);
            foreach (AudioSource source in sounds.musicSources)
                source.pitch = 0.5f;
            sounds.ResetAll();
            Assert.AreEqual(1.0f, sounds.musicVolume);
            foreach (AudioSource source in sounds.musicSources)
            {
                Assert.AreEqual(1.0f, source.volume);
                Assert.AreEqual(1.0f, source.pitch);
            }
        }

        [Test]
        public void MusicWithNeitherIntroNorClipsChangesNothing()
        {
            sounds.PlayMusic("menu", null, new[] { first }, true, 0.0f, false);
            using (GameLogLines log = new GameLogLines())
            {
                sounds.PlayMusic("empty", null, new AudioClip[0], true, 0.0f, false);
                sounds.PlayMusic("none", null, null, true, 0.0f, false);
                Assert.AreEqual(2, log.Count("neither an intro nor clips"), log.Joined);
            }
            Assert.AreEqual("menu", sounds.currentMusicKey);
            Assert.AreEqual(sounds.musicVolume, SoundingVolume(first));
        }

        [Test]
        public void ANewCrossfadeDuringAnotherNeverFallsSilent()
        {
            sounds.PlayMusic("a", null, new[] { first }, true, 1.0f, false);
            EngineProbe.RunFrames(30, Frame);
            float halfway = SoundingVolume(first);
            Assert.That(halfway, Is.GreaterThan(0.2f).And.LessThan(0.8f), "the first fade is half done");

            sounds.PlayMusic("b", null, new[] { second }, true, 1.0f, false);
            Assert.AreEqual(halfway, SoundingVolume(first), 0.05f, "the first clip fades out from where it was");
            for (int frame = 0; frame < 90; ++frame)
            {
                EngineProbe.RunFrames(1, Frame);
                Assert.That(SoundingVolume(first) + SoundingVolume(second), Is.GreaterThan(0.0f), "frame " + frame);
            }
            Assert.AreEqual(sounds.musicVolume, SoundingVolume(second), "the second clip plays on at full volume");
            Assert.AreEqual(0.0f, SoundingVolume(first));
        }

        [Test]
        public void TheCurrentKeyIsIgnoredUntilStopMusicClearsIt()
        {
            sounds.PlayMusic("menu", null, new[] { first }, true, 0.0f, false);
            sounds.PlayMusic("menu", null, new[] { second }, true, 0.0f, false);
            Assert.AreEqual(sounds.musicVolume, SoundingVolume(first), "the same key changes nothing");
            Assert.AreEqual(new[] { first }, sounds.playlist);
            sounds.StopMusic(0.0f);
            Assert.AreEqual("", sounds.currentMusicKey);
            Assert.AreEqual(0, sounds.musicState);
            sounds.PlayMusic("menu", null, new[] { second }, true, 0.0f, false);
            Assert.AreEqual(sounds.musicVolume, SoundingVolume(second));
        }

        [Test]
        public void AFadeOfZeroSwitchesBeforeTheCallReturns()
        {
            sounds.PlayMusic("a", null, new[] { first }, true, 0.0f, false);
            int before = sounds.currentMusic;
            sounds.PlayMusic("b", null, new[] { second }, true, 0.0f, false);
            AudioSource target = sounds.musicSources[sounds.currentMusic], old = sounds.musicSources[before];
            Assert.AreNotSame(target, old);
            Assert.AreEqual(sounds.musicVolume, target.volume);
            Assert.IsTrue(target.isPlaying);
            Assert.IsFalse(old.isPlaying);
            Assert.IsNull(old.clip);
            Assert.AreEqual(0.0f, old.volume);
        }

        // The end of a track, as the update sees it: the source stopped.
        void EndCurrentTrack()
        {
            sounds.musicSources[sounds.currentMusic].Stop();
            EngineProbe.RunFrames(1, Frame);
        }

        [Test]
        public void AnIntroIsFollowedByTheFirstTrackAndTracksFollowWithoutAFade()
        {
            AudioClip intro = AudioClip.Create("intro", 44100 * 20, 1, 44100, false, false);
            try
            {
                sounds.PlayMusic("level", intro, new[] { first, second }, true, 1.0f, false);
                Assert.AreEqual(3, sounds.musicState);
                Assert.AreEqual(-1, sounds.playlistPosition);
                Assert.AreEqual(1, sounds.musicSources[sounds.currentMusic].timeSamples, "a new clip starts at sample 1");
                EngineProbe.RunFrames(70, Frame);
                Assert.AreEqual(0.0f, SoundingVolume(first) + SoundingVolume(second), "the intro holds the playlist back");

                EndCurrentTrack();
                Assert.AreEqual(2, sounds.musicState);
                Assert.AreEqual(0, sounds.playlistPosition);
                Assert.AreEqual(sounds.musicVolume, SoundingVolume(first), "no fade between tracks");
                Assert.IsNull(sounds.musicSources[(sounds.currentMusic + 1) % 2].clip, "the intro's source is cleared");

                sounds.SetPlaylistHold(true);
                EndCurrentTrack();
                Assert.AreEqual(0, sounds.playlistPosition, "a held playlist does not advance");
                sounds.SetPlaylistHold(false);
                EngineProbe.RunFrames(1, Frame);
                Assert.AreEqual(1, sounds.playlistPosition);
                Assert.AreEqual(sounds.musicVolume, SoundingVolume(second));
            }
            finally
            {
                sounds.StopMusic(0.0f);
                Object.DestroyImmediate(intro);
            }
        }

        [TestCase(true, 0, 2)]
        [TestCase(false, 2, 0)]
        public void AfterTheLastTrackTheListLoopsOrTheMusicEnds(bool loop, int position, int state)
        {
            sounds.PlayMusic("list", null, new[] { first, second }, loop, 0.0f, false);
            EndCurrentTrack();
            Assert.AreEqual(1, sounds.playlistPosition);
            EndCurrentTrack();
            Assert.AreEqual(position, sounds.playlistPosition);
            Assert.AreEqual(state, sounds.musicState);
            Assert.AreEqual(loop ? sounds.musicVolume : 0.0f, SoundingVolume(first));
        }

        [Test]
        public void ARandomStartTakesTheSeededTrackAndSampleAndGoesOnInOrder()
        {
            AudioClip[] clips = { first, second, first, second };
            Random.seed = 4711;
            int track = Random.Range(0, clips.Length);
            int sample = Random.Range(1, clips[track].samples);
            Random.seed = 4711;
            sounds.PlayMusic("random", null, clips, true, 0.0f, true);
            Assert.AreEqual(track, sounds.playlistPosition);
            AudioSource source = sounds.musicSources[sounds.currentMusic];
            Assert.AreSame(clips[track], source.clip);
            Assert.AreEqual(sample, source.timeSamples);
            EndCurrentTrack();
            Assert.AreEqual((track + 1) % clips.Length, sounds.playlistPosition);
            Assert.That(sounds.musicSources[sounds.currentMusic].timeSamples, Is.InRange(1, 800), "later tracks start at their beginning");
        }

        [Test]
        public void TheSoundButtonStoresTheSwitchForTheNextStart()
        {
            GameConfig config = GameRoot.get_GameConfig();
            SoundLibraryData settings = GameResources.get_Sounds();
            bool saved = config.GetSoundSetting();
            try
            {
                sounds.ApplySettings(true);
                Assert.IsFalse(config.GetSoundSetting());
                Assert.IsFalse(settings.musicOn);
                Assert.AreEqual(0.0f, sounds.effectsVolume);
                sounds.ApplySettings(false);
                Assert.IsTrue(config.GetSoundSetting());
                Assert.AreEqual(settings.soundVolume, sounds.effectsVolume);
            }
            finally
            {
                sounds.ApplySettings(!saved);
            }
        }

        // A manager started with the stored switch off is silent; with it on (or never stored) the
        // effects play at the configured volume and the music is heard.
        [TestCase(false, false)]
        [TestCase(true, true)]
        public void TheStoredSoundSwitchAppliesAtStart(bool stored, bool heard)
        {
            GameConfig config = GameRoot.get_GameConfig();
            SoundLibraryData settings = GameResources.get_Sounds();
            bool saved = config.GetSoundSetting();
            float savedVolume = settings.soundVolume;
            GameObject other = new GameObject("StartedSounds");
            try
            {
                settings.soundVolume = 0.7f;
                settings.soundOn = !heard;
                settings.musicOn = !heard;
                config.SetSoundSetting(stored);
                SoundManager started = other.AddComponent<SoundManager>();
                Assert.AreEqual(1.0f, started.effectsVolume, "nothing applied before the start");
                EngineProbe.RunFrames(1, 1f / 60f);
                Assert.AreEqual(heard, settings.soundOn);
                Assert.AreEqual(heard, settings.musicOn);
                Assert.AreEqual(heard ? 0.7f : 0.0f, started.effectsVolume);
                Assert.AreEqual(heard ? 0.7f : 0.0f, started.ambienceSource.volume);
            }
            finally
            {
                Object.DestroyImmediate(other);
                config.SetSoundSetting(saved);
                settings.soundVolume = savedVolume;
                settings.musicOn = true;
            }
        }
    }
    // The crossfade as heard: the mixer's output, one frame's worth of samples after each frame.
    [TestFixture]
    public class MusicMixTests
    {
        const float Frame = 1.0f / 60.0f;
        const int FrameSamples = 735;
        static readonly double ToneRms = 0.5 / System.Math.Sqrt(2.0);
        GameObject host;
        SoundManager sounds;
        AudioClip a, b;
        int mixed;

        [SetUp]
        public void StartAudio()
        {
            BagWorldFixture.PrepareRoot();
            AudioProbe.Start();
            host = new GameObject("heard sounds");
            sounds = host.AddComponent<SoundManager>();
            EngineProbe.RunFrames(1, Frame);
            sounds.ApplySettings(false);
            a = AudioProbe.ToneClip(4.0f, 0.5f, 440.0f, 1);
            b = AudioProbe.ToneClip(4.0f, 0.5f, 660.0f, 1);
            mixed = 0;
        }

        [TearDown]
        public void StopAudio()
        {
            sounds.ApplySettings(false);
            Object.DestroyImmediate(host);
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            AudioProbe.Stop();
        }

        // Runs one frame and mixes its samples; gives their level.
        double HeardFrame()
        {
            EngineProbe.RunFrames(1, Frame);
            AudioProbe.Update();
            AudioProbe.Mix(FrameSamples);
            mixed += FrameSamples;
            return AudioProbe.Rms(0, mixed - FrameSamples, mixed);
        }

        [Test]
        public void MusicRequestedDuringAnotherFadeIsNeverSilent()
        {
            sounds.PlayMusic("a", null, new[] { a }, true, 1.0f, false);
            for (int frame = 0; frame < 30; ++frame)
                HeardFrame();
            double halfway = HeardFrame();
            Assert.That(halfway, Is.GreaterThan(0.3 * ToneRms).And.LessThan(0.7 * ToneRms), "the first fade is half done");

            sounds.PlayMusic("b", null, new[] { b }, true, 1.0f, false);
            for (int frame = 0; frame < 75; ++frame)
                Assert.That(HeardFrame(), Is.GreaterThan(0.2 * ToneRms), "frame " + frame + " after the second request");
            Assert.AreEqual(ToneRms, HeardFrame(), 0.02 * ToneRms, "the second music at full level");
            Assert.AreSame(b, sounds.musicSources[sounds.currentMusic].clip);
        }

        // A playlist of one looping track, and an intro followed by a list of two, played as the
        // game plays them (30 frames a second, each frame's audio mixed by the frame itself): the
        // music source never reads stopped and the output has no silent run where a track ends.
        [TestCase(false)]
        [TestCase(true)]
        public void TracksLoopAndFollowEachOtherWithoutASilentSample(bool withIntro)
        {
            AudioClip intro = AudioProbe.ToneClip(0.3f, 0.5f, 330.0f, 1);
            AudioClip track = AudioProbe.ToneClip(0.25f, 0.5f, 440.0f, 1);
            AudioClip next = AudioProbe.ToneClip(0.2f, 0.5f, 550.0f, 1);
            try
            {
                if (withIntro)
                    sounds.PlayMusic("intro", intro, new[] { track, next }, true, 0.0f, false);
                else
                    sounds.PlayMusic("loop", null, new[] { track }, true, 0.0f, false);
                EngineProbe.RunFrames(1, 1.0f / 30.0f);
                int start = (int)AudioProbe.MixerClock();
                int positions = 0, lastPosition = sounds.playlistPosition;
                for (int frame = 0; frame < 60; ++frame)
                {
                    EngineProbe.RunFrames(1, 1.0f / 30.0f);
                    Assert.IsTrue(sounds.musicSources[sounds.currentMusic].isPlaying, "frame " + frame);
                    if (sounds.playlistPosition != lastPosition)
                        ++positions;
                    lastPosition = sounds.playlistPosition;
                }
                int end = (int)AudioProbe.MixerClock();
                Assert.That(end - start, Is.EqualTo(60 * 1470).Within(2), "the frames mixed two seconds");
                Assert.That(AudioProbe.LongestSilentRun(0, start, end), Is.LessThan(4), "no silent run at a track's end");
                Assert.That(AudioProbe.Rms(0, start, end), Is.GreaterThan(0.8 * ToneRms));
                if (withIntro)
                    Assert.That(positions, Is.GreaterThanOrEqualTo(4), "the intro handed over and the tracks followed each other");
                else
                    Assert.AreEqual(0, positions, "the lone track loops by itself");
            }
            finally
            {
                sounds.StopMusic(0.0f);
                Object.DestroyImmediate(intro);
                Object.DestroyImmediate(track);
                Object.DestroyImmediate(next);
            }
        }

        // One frame of `seconds`, with the mixer ahead of it as the device's mixer thread runs: a
        // block of 1024 samples at a time, two blocks beyond the frame's clock (`due`).
        static void FrameWithTheMixerAhead(ref long due, float seconds)
        {
            due += (long)System.Math.Round(seconds * 44100.0);
            while (AudioProbe.MixerClock() < due + 2048)
                AudioProbe.Mix(1024);
            EngineProbe.RunFrames(1, seconds);
        }

        // A list of two while the mixer runs ahead of the frames a block of 1024 samples at a time,
        // keeping two blocks beyond the frame's clock as the device's mixer thread does, and mixes
        // on through three long frames of half a second (scene loads): each next track is
        // scheduled for the sample the last one ends on, so no sample between them is silent.
        [Test]
        public void TracksFollowEachOtherWithoutASilentSampleWhileTheMixerRunsAheadOfLateFrames()
        {
            AudioClip track = AudioProbe.ToneClip(1.0f, 0.5f, 440.0f, 1);
            AudioClip next = AudioProbe.ToneClip(0.8f, 0.5f, 550.0f, 1);
            try
            {
                sounds.PlayMusic("ahead", null, new[] { track, next }, true, 0.0f, false);
                EngineProbe.RunFrames(1, 1.0f / 30.0f);
                long start = AudioProbe.MixerClock(), due = start;
                int handOvers = 0, lastPosition = sounds.playlistPosition;
                for (int frame = 0; frame < 180; ++frame)
                {
                    FrameWithTheMixerAhead(ref due, frame % 45 == 44 ? 0.5f : 1.0f / 30.0f);
                    if (sounds.playlistPosition != lastPosition)
                        ++handOvers;
                    lastPosition = sounds.playlistPosition;
                }
                int end = (int)AudioProbe.MixerClock();
                Assert.That(handOvers, Is.GreaterThanOrEqualTo(6), "the tracks followed each other");
                Assert.That(AudioProbe.LongestSilentRun(0, (int)start, end), Is.LessThan(4), "no silent run where a track ends");
            }
            finally
            {
                sounds.StopMusic(0.0f);
                Object.DestroyImmediate(track);
                Object.DestroyImmediate(next);
            }
        }

        // Music asked for while a hand-over waits (a results jingle as a level ends): the ending
        // track fades out under the new clip, which takes the source of the track not yet begun,
        // instead of the new clip cutting the ending track off.
        [Test]
        public void MusicAskedForWhileAHandOverWaitsFadesTheEndingTrackOut()
        {
            AudioClip track = AudioProbe.ToneClip(1.0f, 0.5f, 440.0f, 1);
            AudioClip next = AudioProbe.ToneClip(0.8f, 0.5f, 550.0f, 1);
            AudioClip jingle = AudioProbe.ToneClip(1.0f, 0.5f, 660.0f, 1);
            try
            {
                sounds.PlayMusic("list", null, new[] { track, next }, true, 0.0f, false);
                EngineProbe.RunFrames(1, 1.0f / 30.0f);
                long start = AudioProbe.MixerClock(), due = start;
                for (int i = 0; i < 30 && sounds.playlistPosition == 0; ++i)
                    FrameWithTheMixerAhead(ref due, 1.0f / 30.0f);
                Assert.AreEqual(1, sounds.playlistPosition, "the next track was scheduled");
                AudioSource ending = sounds.musicSources[sounds.nextMusic];
                Assert.AreSame(track, ending.clip, "the first track still sounds");
                sounds.PlayMusicClip(jingle, false, 0.4f);
                Assert.AreSame(jingle, sounds.musicSources[sounds.currentMusic].clip);
                Assert.AreNotSame(ending, sounds.musicSources[sounds.currentMusic], "the jingle took the source of the track not begun");
                Assert.IsTrue(ending.isPlaying, "the ending track goes on, fading out");
                for (int i = 0; i < 30; ++i)
                    FrameWithTheMixerAhead(ref due, 1.0f / 30.0f);
                Assert.That(AudioProbe.LongestSilentRun(0, (int)start, (int)AudioProbe.MixerClock()), Is.LessThan(4),
                    "the ending track was cut off");
            }
            finally
            {
                sounds.StopMusic(0.0f);
                Object.DestroyImmediate(track);
                Object.DestroyImmediate(next);
                Object.DestroyImmediate(jingle);
            }
        }

        [Test]
        public void EffectsAreHeardAtTheEffectsVolumeAndSilentWhenSwitchedOff()
        {
            sounds.SetEffectsVolume(0.5f);
            int handle = sounds.PlaySound(a);
            Assert.AreNotEqual(-1, handle);
            Assert.IsTrue(sounds.effectSlots[9].source.isPlaying);
            // The mixer takes up a change one frame later.
            HeardFrame();
            HeardFrame();
            Assert.AreEqual(0.5 * ToneRms, HeardFrame(), 0.02 * ToneRms);
            sounds.StopAllSounds();
            sounds.ApplySettings(true);
            Assert.AreEqual(-1, sounds.PlaySound(b));
            HeardFrame();
            HeardFrame();
            Assert.AreEqual(0.0, HeardFrame(), 1e-6);
        }
    }
}
