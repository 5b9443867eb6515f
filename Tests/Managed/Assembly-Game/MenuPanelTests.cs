using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The main menu's fold-out side panel on frames of 1/15 s, without a game service.
    [TestFixture]
    public class MenuPanelTests : MenuFixture
    {
        MenuPanel panel;

        static string Action(int n) { return Tracking.ScreenPrefix + Tracking.screenActionNames[n]; }

        int Count(string name) { return TrackedNames().FindAll(n => n == name).Count; }

        StateSprite Icon(UISpriteControl on)
        {
            GameObject go = Child(on, "icon", Vector3.zero);
            StateSprite s = Flags(go);
            return s;
        }

        [SetUp]
        public void MakePanel()
        {
            GameObject go = Make("side panel");
            go.SetActive(false);
            panel = go.AddComponent<MenuPanel>();
            panel.arrow = Child(go, "arrow", Vector3.zero).transform;
            panel.soundButton = PushButton("sound", go);
            panel.soundIcon = Icon(panel.soundButton);
            panel.linkButton = PushButton("link", go);
            panel.linkIcon = Icon(panel.linkButton);
            panel.shareButton = PushButton("share", go);
            panel.shareIcon = Child(panel.shareButton, "share icon", Vector3.zero).AddComponent<QuadProbeSprite>();
            panel.rateButton = PushButton("rate", go);
            panel.rateIcon = Child(panel.rateButton, "rate icon", Vector3.zero).AddComponent<QuadProbeSprite>();
            GameObject prefab = Make("achievements button");
            prefab.SetActive(false);
            prefab.AddComponent<UIPushButton>();
            Child(prefab, "icon", Vector3.zero).AddComponent<QuadProbeSprite>();
            panel.achievementsButtonPrefab = prefab;
            foreach (UISpriteControl b in new[] { panel.soundButton, panel.linkButton, panel.shareButton, panel.rateButton })
                b.transform.localPosition = new Vector3(3f, 3f, 0f);
            go.SetActive(true);
            Frames(1);
            SoundLibraryData sounds = GameResources.get_Sounds();
            sounds.soundOn = sounds.musicOn = true;
        }

        [TearDown]
        public void SoundBackOn()
        {
            SoundLibraryData sounds = GameResources.get_Sounds();
            sounds.soundOn = sounds.musicOn = true;
        }

        [Test]
        public void ItStartsClosedWithEveryButtonTransparentAtTheToggle()
        {
            Assert.IsFalse(panel.isOpen);
            Assert.IsNotNull(panel.achievementsButton, "the achievements button is made from its prefab");
            Assert.IsNotNull(panel.achievementsIcon);
            Assert.IsNull(panel.gameServiceButton, "no game service, no button");
            foreach (UISpriteControl b in new[] { panel.soundButton, panel.linkButton, panel.shareButton, panel.rateButton })
                Assert.AreEqual(Vector3.zero, b.transform.localPosition, b.name);
            foreach (SpriteRoot s in panel.childSprites)
                Assert.AreEqual(0f, s.Color.a, s.name);
            Assert.AreEqual(0, panel.linkIcon.CurAnimIndex);
        }

        [Test]
        public void TheToggleOpensOnThePressIntoAColumnAndARow()
        {
            POINTER_INFO tap = Pointer(PointerEventKind.Tap, null);
            panel.Toggle(ref tap);
            Assert.IsFalse(panel.isOpen, "a tap does nothing");
            POINTER_INFO press = Pointer(PointerEventKind.Press, null);
            panel.Toggle(ref press);
            Assert.IsTrue(panel.isOpen);
            Assert.AreEqual(1, Count(Action(0)));
            Frames(5);
            var expected = new Dictionary<Component, Vector3>
            {
                { panel.soundButton, new Vector3(0f, 2.5f, 0f) }, { panel.linkButton, new Vector3(0f, 5f, 0f) },
                { panel.achievementsButton, new Vector3(0f, 7.5f, 0f) }, { panel.shareButton, new Vector3(2.5f, 0f, 0f) },
                { panel.rateButton, new Vector3(5f, 0f, 0f) },
            };
            foreach (KeyValuePair<Component, Vector3> e in expected)
                AssertNear(e.Value, e.Key.transform.localPosition, 1e-4f, e.Key.name);
            Assert.AreEqual(1f, panel.shareIcon.Color.a, 1e-4f, "the icons fade in with their buttons");
            Assert.AreEqual(180f, panel.arrow.localEulerAngles.z, 1e-2f);
            panel.Toggle(ref press);
            Assert.IsFalse(panel.isOpen);
            Frames(5);
            foreach (KeyValuePair<Component, Vector3> e in expected)
                AssertNear(Vector3.zero, e.Key.transform.localPosition, 1e-4f, e.Key.name);
            Assert.IsFalse(panel.soundButton.controlEnabled, "closed buttons are disabled");
            Assert.AreEqual(0f, panel.rateIcon.Color.a, 1e-4f);
        }

        [Test]
        public void CloseWhileClosedAndOpenWhileOpenDoNothing()
        {
            panel.Close();
            Assert.IsFalse(panel.isOpen);
            Assert.AreEqual(0, YqAnimationRunner.RunningCount, "no fold-in tween starts");
            panel.Open();
            Frames(5);
            int running = YqAnimationRunner.RunningCount;
            panel.Open();
            Assert.AreEqual(running, YqAnimationRunner.RunningCount, "a second open starts nothing");
            Assert.AreEqual(180f, panel.arrow.localEulerAngles.z, 1e-2f);
        }

        [Test]
        public void SoundOffSilencesSoundAndMusicShowsTheOffIconAndRecordsAction2()
        {
            Tap(panel.OnSoundTap);
            SoundLibraryData sounds = GameResources.get_Sounds();
            Assert.IsFalse(sounds.soundOn);
            Assert.IsFalse(sounds.musicOn);
            Assert.AreEqual(1, panel.soundIcon.CurAnimIndex);
            Assert.AreEqual(1, Count(Action(2)));
            Tap(panel.OnSoundTap);
            Assert.IsTrue(sounds.soundOn && sounds.musicOn);
            Assert.AreEqual(0, panel.soundIcon.CurAnimIndex);
            Assert.AreEqual(1, Count(Action(1)));
        }

        [Test]
        public void ShareAndRateActOnceUntilTheApplicationComesBack()
        {
            Frames(16);
            Tap(panel.OnShareTap);
            Tap(panel.OnShareTap);
            Assert.AreEqual(1, Count(Action(7)), "a second share within a second does nothing");
            Frames(30);
            Tap(panel.OnRateTap);
            Assert.AreEqual(0, Count(Action(9)), "the token is spent");
            panel.SendMessage("OnApplicationPause", false);
            Frames(16);
            Tap(panel.OnRateTap);
            Assert.AreEqual(1, Count(Action(9)), "after a pause and resume the next one acts");
        }

        [Test]
        public void TheAchievementsButtonAsksForTheAchievementsScreen()
        {
            Tap(panel.OnAchievementsTap);
            Assert.AreEqual(GameState.Achievements, flow.state);
            flow.StopAllCoroutines();
        }
    }
}
