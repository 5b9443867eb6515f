using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The level end card: its score and coin counts on the wall clock, the new-best bonus, the
    // skip by a lifted finger, the title fitting and the buttons.
    [TestFixture]
    public class MoreScreenTests : CardsFixture
    {
        MoreScreen card;
        AudioClip coinClip;
        GameObject leftEdge, rightEdge;

        [SetUp]
        public void MakeCard()
        {
            leftEdge = Make(GameNames.LeftEdgeMarker);
            leftEdge.transform.position = new Vector3(-4f, 0f, 0f);
            rightEdge = Make(GameNames.RightEdgeMarker);
            rightEdge.transform.position = new Vector3(4f, 0f, 0f);
            GameObject go = Make("EndCard");
            go.SetActive(false);
            card = go.AddComponent<MoreScreen>();
            card.titleText = Label("title", go, new Vector3(0, 3, 0));
            card.titleShadow = Label("title shadow", go, new Vector3(0, 3, 0.1f));
            card.coinsText = Label("coins", go, new Vector3(0, 1, 0));
            card.newBestBadge = Quad(go, "badge", new Vector3(2, 3, 0));
            card.replayButton = Button(go, "replay", new Vector3(0, -3, 0));
            card.menuButton = Button(go, "menu", new Vector3(0, -3, 0));
            card.linkButton = Button(go, "link", new Vector3(0, -4, 0));
            card.boardHolder = Child(go, "board holder", new Vector3(0, -1, 0)).transform;
            coinClip = AudioClip.Create("coin tick", 44100, 1, 44100, false, false);
            card.coinSound = coinClip;
            SetContent("{\"" + MoreScreen.NewBestBonusKey + "\":15}");
            go.SetActive(true);
            card.Hide();
            Frames(1);
        }

        static LevelInfo Record(int best)
        {
            LevelInfo record = new LevelInfo();
            record.bestScore = best;
            return record;
        }

        // Frames until both counts have ended, at most the limit.
        int CountUntilDone(int limit)
        {
            for (int i = 0; i < limit; ++i)
            {
                if (card.coinSource < 0 && card.coinsShown >= card.coinsEarned && card.titleText.Text == MoreScreen.FormatScore(card.score))
                    return i;
                Frames(1);
            }
            return limit;
        }

        [Test]
        public void TheCountsFollowFromTheScore()
        {
            var cases = new[]
            {
                new { score = 2000000f, k = 2f, acceleration = 499000f, pitch = 1.4f },
                new { score = 3000000f, k = 3f, acceleration = 332666.67f, pitch = 1.6f },
                new { score = 5000000f, k = 5f, acceleration = 199600f, pitch = 1.8f },
                new { score = 40000f, k = 1f, acceleration = 38000f, pitch = 1.01f },
                new { score = 120000f, k = 1f, acceleration = 118000f, pitch = 1.03f },
                new { score = 50000f, k = 1f, acceleration = 48000f, pitch = 1.01f },
                new { score = 0f, k = 1f, acceleration = 2000f, pitch = 1f },
            };
            foreach (var c in cases)
            {
                card.Show(c.score, Record(int.MaxValue), 0, null, null);
                Frames(1);
                string what = "score " + c.score;
                Assert.AreEqual(c.k, card.countFactor, 1e-5f, what + " k");
                Assert.AreEqual(c.acceleration, card.countAcceleration, 0.01f, what + " acceleration");
                Assert.AreEqual(c.pitch, card.topPitch, 1e-4f, what + " top pitch");
                card.Hide();
            }
        }

        [Test]
        public void BothCountsRunOnTheWallClockWhileTheGameIsPaused()
        {
            Time.timeScale = 0f;
            PlayerData.SetCoins(100);
            card.Show(10000f, Record(20000), 300, null, null);
            Assert.AreEqual(MoreScreen.ShownPosition, card.transform.position);
            Frames(1);
            Assert.AreEqual(card.coinsText.Text, "+0 " + TextTable.GetText(MoreScreen.CoinsWordKey), "the coins line starts at 0");
            // 2000 points/s growing by 8000/s²: 10 000 after about 1.37 s.
            Frames(20);
            Assert.AreEqual("10,000", card.titleText.Text, "the score is counted");
            Frames(2);
            Assert.AreEqual(card.titleText.Text, card.titleShadow.Text);
            Assert.Greater(card.coinSource, -1, "the coin count plays its sound");
            Assert.AreEqual(1, GameRoot.get_SoundManager().CountPlaying(coinClip));
            Assert.Less(CountUntilDone(60), 60, "the coin count ends");
            Assert.AreEqual("+300 " + TextTable.GetText(MoreScreen.CoinsWordKey), card.coinsText.Text);
            Assert.AreEqual(0, GameRoot.get_SoundManager().CountPlaying(coinClip), "its sound stopped");
            Assert.AreEqual(100, PlayerData.GetBalance(), "no bonus below the best");
            Assert.AreEqual(Vector3.zero, card.newBestBadge.transform.localScale, "no badge");
        }

        [Test]
        public void ABestEqualToTheScoreGivesNoBadgeButABestBelowGivesTheBonus()
        {
            var cases = new[]
            {
                new { best = 5000, newBest = false, credited = 0 },
                new { best = 4999, newBest = true, credited = 30 },
            };
            foreach (var c in cases)
            {
                PlayerData.SetCoins(100);
                card.Show(5000f, Record(c.best), 20, null, null);
                Assert.AreEqual(c.newBest, card.isNewBest, "best " + c.best);
                Assert.Less(CountUntilDone(120), 120);
                Frames(8);
                Assert.AreEqual(100 + c.credited, PlayerData.GetBalance(), "the bonus is credited doubled");
                Assert.AreEqual(20 + c.credited, card.coinsEarned);
                AssertNear(c.newBest ? Vector3.one : Vector3.zero, card.newBestBadge.transform.localScale, 1e-4f, "badge");
                card.Hide();
            }
        }

        [Test]
        public void TheBestIsTheOneFromBeforeThisPlay()
        {
            StartMode(1, false, new Powerup[0]);
            LevelInfo live = mode.levelInfo;
            live.bestScore = 9000;
            mode.levelSnapshot = live.Clone();
            // The mode stores this play's result before the card shows.
            live.bestScore = 12000;
            card.Show(12000f, live, 0, null, null);
            Assert.IsTrue(card.isNewBest, "12 000 beats the 9 000 the level began with");
            card.Show(12000f, Record(12000), 0, null, null);
            Assert.IsFalse(card.isNewBest, "another record is read as it is");
        }

        [Test]
        public void ALiftedFingerJumpsToTheEndOfBothCounts()
        {
            card.Show(900000f, Record(int.MaxValue), 4000, null, null);
            Frames(3);
            Assert.AreNotEqual("900,000", card.titleText.Text, "still counting");
            card.lastTouchCount = 1;
            Frames(2);
            Assert.AreEqual("900,000", card.titleText.Text, "the score jumps to its end");
            Assert.AreEqual("900,000", card.titleShadow.Text);
            Frames(2);
            Assert.AreEqual(4000f, card.coinsShown, "the coin count ends at its total at once");
            Assert.AreEqual(0, GameRoot.get_SoundManager().CountPlaying(coinClip));
        }

        [Test]
        public void HidingTheCardHalfwayStopsTheLoopingCountSound()
        {
            card.Show(0f, Record(int.MaxValue), 50000, null, null);
            Frames(5);
            Assert.AreEqual(1, GameRoot.get_SoundManager().CountPlaying(coinClip), "counting coins");
            Assert.AreEqual("0", card.titleText.Text, "a score of 0 keeps the initial text");
            card.Hide();
            Frames(1);
            Assert.AreEqual(0, GameRoot.get_SoundManager().CountPlaying(coinClip), "the loop ends with the card");
            card.Show(0f, Record(int.MaxValue), 50000, null, null);
            Frames(2);
            Object.DestroyImmediate(card.gameObject);
            Frames(1);
            Assert.AreEqual(0, GameRoot.get_SoundManager().CountPlaying(coinClip), "and when the card is destroyed");
        }

        // A sound of the level group, listed where the group loads it from.
        static readonly Dictionary<string, AudioClip> s_LevelClips = new Dictionary<string, AudioClip>();

        static AudioClip LevelClip(string name)
        {
            AudioClip clip;
            if (!s_LevelClips.TryGetValue(name, out clip) || clip == null)
            {
                clip = AudioClip.Create(name, 44100, 1, 44100, false, false);
                Object.DontDestroyOnLoad(clip);
                foreach (string path in SoundLibrary.LevelPaths)
                    if (path.EndsWith("/" + name))
                        EngineProbe.AddResource(path.ToLowerInvariant(), clip);
                s_LevelClips[name] = clip;
            }
            SoundLibrary.Level.LoadAll();
            return clip;
        }

        static AudioClip CountClip() { return LevelClip(MoreScreen.CountClipName); }

        // A new best's clip is a sound effect 0.4 s after the badge comes in; the level's music
        // plays on where it was, never restarted or faded for it.
        [Test]
        public void ANewBestsClipIsAnEffectAfterTheBadgeWhileTheMusicPlaysOn()
        {
            AudioClip jingle = LevelClip(MoreScreen.NewBestClipName);
            SoundManager sounds = GameRoot.get_SoundManager();
            AudioClip music = AudioClip.Create("level music", 44100 * 60, 1, 44100, false, false);
            sounds.PlayMusicClip(music);
            AudioSource musicSource = System.Array.Find(sounds.musicSources, source => source.clip == music);
            Assert.IsNotNull(musicSource);
            Frames(15);
            Assert.IsTrue(musicSource.isPlaying);
            float volume = musicSource.volume;

            card.Show(10f, Record(0), 0, null, null);
            Assert.IsTrue(card.isNewBest);
            int frames = 0;
            while (sounds.CountPlaying(jingle) == 0 && frames < 30)
            {
                Frames(1);
                ++frames;
                if (frames <= 4)
                    Assert.AreEqual(0, sounds.CountPlaying(jingle), "not at once, frame " + frames);
            }
            Assert.AreEqual(1, sounds.CountPlaying(jingle), "an effect slot plays it");
            Assert.LessOrEqual(frames, 8, "0.4 s after the score is counted");
            Assert.IsNull(System.Array.Find(sounds.musicSources, source => source.clip == jingle), "not as music");
            Frames(5);
            Assert.IsTrue(musicSource.isPlaying, "the music goes on");
            Assert.AreEqual(music, musicSource.clip);
            Assert.AreEqual(volume, musicSource.volume, 1e-4f, "at its volume");
            Assert.Greater(musicSource.timeSamples, 44100, "from where it was, not from its beginning");
        }

        [Test]
        public void TheScoreCountSoundRisesAndStopsWhenTheCountEndsForAnyReason()
        {
            AudioClip count = CountClip();
            SoundManager sounds = GameRoot.get_SoundManager();
            card.Show(0f, Record(int.MaxValue), 0, null, null);
            Frames(1);
            Assert.AreEqual(0, sounds.CountPlaying(count), "a score of 0 starts and stops it in one step");
            card.Hide();

            card.Show(3000000f, Record(int.MaxValue), 0, null, null);
            Frames(10);
            Assert.AreEqual(1, sounds.CountPlaying(count), "it plays while the score counts");
            float pitch = System.Array.Find(sounds.effectSlots, slot => slot.handle == card.scoreSource).source.pitch;
            Assert.Greater(pitch, 1f, "its pitch rises with the count");
            Assert.LessOrEqual(pitch, 1.6f);
            card.Hide();
            Frames(1);
            Assert.AreEqual(0, sounds.CountPlaying(count), "hiding the card stops it");
            card.Show(3000000f, Record(int.MaxValue), 0, null, null);
            Frames(3);
            card.lastTouchCount = 1;
            Frames(2);
            Assert.AreEqual(0, sounds.CountPlaying(count), "so does a lifted finger");
        }

        [Test]
        public void TheButtonsLineUpWithTheEdgesAndEachCallbackRunsOnce()
        {
            int replays = 0, menus = 0;
            card.Show(10f, Record(0), 0, () => ++replays, () => ++menus);
            Assert.AreEqual(-4.2f, card.menuButton.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(4.2f, card.replayButton.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(4.3f, card.linkButton.transform.localPosition.x, 1e-4f);
            POINTER_INFO tap = TapRecord();
            card.OnReplayTap(ref tap);
            card.OnReplayTap(ref tap);
            ScreenOrientationHelper.FireFirst();
            ScreenOrientationHelper.FireFirst();
            Assert.AreEqual(1, replays, "replay runs once");
            Assert.AreEqual(1, menus, "the orientation callback is the menu's, once");
            Assert.IsTrue(GameFlow.ButtonsEnabled);
        }
    }
}
