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
        public void MakePanel() { panel = Build("side panel", null); }

        // A panel whose buttons all start away from the toggle; with service prefabs it makes the
        // game-service button of the service the reporter found.
        MenuPanel Build(string name, GameObject[] servicePrefabs)
        {
            GameObject go = Make(name);
            go.SetActive(false);
            MenuPanel p = go.AddComponent<MenuPanel>();
            p.arrow = Child(go, "arrow", Vector3.zero).transform;
            p.soundButton = PushButton("sound", go);
            p.soundIcon = Icon(p.soundButton);
            p.linkButton = PushButton("link", go);
            p.linkIcon = Icon(p.linkButton);
            p.shareButton = PushButton("share", go);
            p.shareIcon = Child(p.shareButton, "share icon", Vector3.zero).AddComponent<QuadProbeSprite>();
            p.rateButton = PushButton("rate", go);
            p.rateIcon = Child(p.rateButton, "rate icon", Vector3.zero).AddComponent<QuadProbeSprite>();
            GameObject prefab = Make("achievements button");
            prefab.SetActive(false);
            prefab.AddComponent<UIPushButton>();
            Child(prefab, "icon", Vector3.zero).AddComponent<QuadProbeSprite>();
            p.achievementsButtonPrefab = prefab;
            if (servicePrefabs != null)
                p.gameServiceButtonPrefabs = servicePrefabs;
            foreach (UISpriteControl b in new[] { p.soundButton, p.linkButton, p.shareButton, p.rateButton })
                b.transform.localPosition = new Vector3(3f, 3f, 0f);
            go.SetActive(true);
            Frames(1);
            SoundLibraryData sounds = GameResources.get_Sounds();
            sounds.soundOn = sounds.musicOn = true;
            return p;
        }

        GameObject ServicePrefab(string name)
        {
            GameObject prefab = Make(name);
            prefab.SetActive(false);
            prefab.AddComponent<UIPushButton>();
            Child(prefab, name + " icon", Vector3.zero).AddComponent<QuadProbeSprite>();
            return prefab;
        }

        // The menu shrinks its left column before the column comes in, so the panel may make its
        // buttons under a column of no size: once the column is back, each has its prefab's size.
        [Test]
        public void AButtonMadeWhileTheColumnIsShrunkHasItsPrefabsSizeOnceTheColumnIsBack()
        {
            GameObject column = Make("column");
            GameObject go = Make("shrunk panel");
            go.SetActive(false);
            go.transform.parent = column.transform;
            column.transform.localScale = Vector3.zero;
            MenuPanel p = go.AddComponent<MenuPanel>();
            GameObject prefab = Make("achievements button");
            prefab.SetActive(false);
            prefab.AddComponent<UIPushButton>();
            prefab.transform.localScale = new Vector3(0.5f, 0.5f, 0.5f);
            p.achievementsButtonPrefab = prefab;
            go.SetActive(true);
            Frames(1);
            Assert.IsNotNull(p.achievementsButton);
            column.transform.localScale = Vector3.one;
            Vector3 size = p.achievementsButton.transform.lossyScale;
            Assert.AreEqual(0.5f, size.x, 1e-5f);
            Assert.AreEqual(0.5f, size.y, 1e-5f);
            Assert.AreEqual(0.5f, size.z, 1e-5f);
        }

        [Test]
        public void WithTheDevicesGameServiceItsButtonTopsTheColumnAt10()
        {
            OrvelPluginTests.ServicePluginProbe.Reset();
            OrvelPluginTests.ServicePluginProbe.ScriptAuthenticatedGameService("Me", "G:1");
            GameCenterControl.Init();
            GameCenterReporter.Init();
            try
            {
                Assert.AreEqual(1, GameCenterReporter.GetProvider(), "the device's own game service");
                GameObject[] prefabs = { ServicePrefab("kind 1"), ServicePrefab("kind 3"), ServicePrefab("kind 2") };
                MenuPanel served = Build("served panel", prefabs);
                Assert.IsNotNull(served.gameServiceButton);
                Assert.AreEqual("kind 1(Clone)", served.gameServiceButton.name, "kind 1 takes the first prefab");
                Assert.IsNotNull(served.gameServiceIcon, "kind 1 has its icon");
                POINTER_INFO press = Pointer(PointerEventKind.Press, null);
                served.Toggle(ref press);
                Frames(5);
                AssertNear(new Vector3(0f, 7.5f, 0f), served.achievementsButton.transform.localPosition, 1e-4f, "achievements");
                AssertNear(new Vector3(0f, 10f, 0f), served.gameServiceButton.transform.localPosition, 1e-4f, "game service");
                Assert.AreEqual(1f, served.gameServiceIcon.Color.a, 1e-4f, "its icon fades in with it");
            }
            finally
            {
                GameCenterReporter.Reset();
                GameCenterControl.Reset();
                OrvelPluginTests.ServicePluginProbe.Reset();
            }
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
