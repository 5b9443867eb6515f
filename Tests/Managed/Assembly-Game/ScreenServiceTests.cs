using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    [TestFixture]
    public class HandlerSlotTests
    {
        ScreenOrientation screen;
        DeviceOrientation device;
        readonly List<ScreenOrientation> set = new List<ScreenOrientation>();
        readonly List<int> told = new List<int>();

        [SetUp]
        public void ScriptTheDevice()
        {
            screen = ScreenOrientation.Portrait;
            device = DeviceOrientation.Portrait;
            set.Clear();
            told.Clear();
            PluginScreen.getOrientation = () => screen;
            PluginScreen.setOrientation = o => { set.Add(o); screen = o; };
            PluginScreen.deviceOrientation = () => device;
            ScreenOrientationHelper.orientationChanged = o => told.Add(o);
            ScreenOrientationHelper.ClearHandlers();
            ScreenOrientationHelper.ResetOrientation();
        }

        [TearDown]
        public void RestoreTheDevice()
        {
            PluginScreen.Restore();
            ScreenOrientationHelper.orientationChanged = BannerAds.OnOrientationChanged;
            ScreenOrientationHelper.ClearHandlers();
            ScreenOrientationHelper.ResetOrientation();
        }

        [Test]
        public void PopRestoresTheSlotsOfTheMatchingPushEmptyOnesToo()
        {
            List<string> fired = new List<string>();
            Action a = () => fired.Add("a"), c = () => fired.Add("c"), x = () => fired.Add("x");
            ScreenOrientationHelper.SetHandlers(a, null, c);
            ScreenOrientationHelper.Push();
            ScreenOrientationHelper.SetHandlers(x, x, x);
            ScreenOrientationHelper.Push();
            ScreenOrientationHelper.SetHandlers(null, null, null);
            ScreenOrientationHelper.Pop();
            ScreenOrientationHelper.FireSecond();
            ScreenOrientationHelper.Pop();
            ScreenOrientationHelper.FireFirst();
            ScreenOrientationHelper.FireSecond();
            ScreenOrientationHelper.FireThird();
            CollectionAssert.AreEqual(new[] { "x", "a", "c" }, fired);
            Assert.IsNull(ScreenOrientationHelper.secondHandler);
        }

        [Test]
        public void APopWithNothingSavedWarnsAndKeepsTheSlots()
        {
            Action a = () => { };
            ScreenOrientationHelper.SetHandlers(a, a, null);
            using (LogRecorder log = new LogRecorder())
            {
                ScreenOrientationHelper.Pop();
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
            Assert.AreSame(a, ScreenOrientationHelper.firstHandler);
            Assert.AreSame(a, ScreenOrientationHelper.secondHandler);
        }

        [Test]
        public void ALandscapeTurnKeepsPortraitAndTellsTheBannerOnce()
        {
            ScreenOrientationHelper.Update();
            set.Clear();
            told.Clear();
            device = DeviceOrientation.LandscapeLeft;
            ScreenOrientationHelper.Update();
            ScreenOrientationHelper.Update();
            Assert.AreEqual(0, set.Count, "the screen stays in portrait");
            CollectionAssert.AreEqual(new[] { (int)DeviceOrientation.LandscapeLeft }, told);
            device = DeviceOrientation.PortraitUpsideDown;
            ScreenOrientationHelper.Update();
            CollectionAssert.AreEqual(new[] { ScreenOrientation.PortraitUpsideDown }, set);
            Assert.AreEqual(2, told.Count);
            Assert.AreEqual(2, ScreenOrientationHelper.GetOrientation());
            screen = ScreenOrientation.LandscapeRight;
            Assert.AreEqual(1, ScreenOrientationHelper.GetOrientation(), "landscape reads as portrait");
        }
    }

    [TestFixture]
    public class SoundGroupTests
    {
        int released;

        [SetUp]
        public void CountReleases()
        {
            released = 0;
            ResourceHandle.releaseUnusedAssets = () => ++released;
            SoundLibrary.Init();
        }

        [TearDown]
        public void Restore()
        {
            SoundLibrary.UnloadHandles(true);
            ResourceHandle.releaseUnusedAssets = () => Resources.UnloadUnusedAssets();
            SoundLibrary.Init();
        }

        [Test]
        public void LoadingALevelsGroupsSwapsTheMenusAndKeepsThePermanentOne()
        {
            // The menu's group holds its sixteen sounds and the curtain's texture.
            Assert.AreEqual(new[] { 7, 17, 20, 2, 1, 1 }, Array.ConvertAll(SoundLibrary.Handles, h => h.paths.Length));
            SoundLibrary.Permanent.LoadAll();
            SoundLibrary.Menu.LoadAll();
            SoundLibrary.Load(new[] { SoundLibrary.Level, SoundLibrary.ModeB });
            bool[] loaded = Array.ConvertAll(SoundLibrary.Handles, h => h.IsLoaded);
            CollectionAssert.AreEqual(new[] { true, false, true, false, true, false }, loaded);
        }

        [Test]
        public void GetGivesTheFirstPathsObjectOfTheNameComparedOrdinally()
        {
            Texture2D first = new Texture2D(1, 1);
            first.name = "shared";
            Texture2D second = new Texture2D(2, 2);
            second.name = "shared";
            EngineProbe.AddResource("tests/sounds/first", first);
            EngineProbe.AddResource("tests/sounds/second", second);
            ResourceHandle handle = new ResourceHandle(ResourceHandle.SceneBound,
                new[] { "Tests/Sounds/missing", "Tests/Sounds/first", "Tests/Sounds/second" });
            handle.LoadAll();
            Assert.IsTrue(handle.loaded[0] == null, "a missing resource leaves a null entry");
            Assert.AreSame(first, handle.Get("shared"));
            using (LogRecorder log = new LogRecorder())
            {
                Assert.IsNull(handle.Get("SHARED"));
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
        }

        [Test]
        public void UnloadingAnUnloadedGroupReleasesNothing()
        {
            ResourceHandle handle = new ResourceHandle(ResourceHandle.SceneBound, new[] { "Tests/Sounds/first" });
            handle.Unload();
            Assert.AreEqual(0, released);
            handle.LoadAll();
            handle.Unload();
            Assert.AreEqual(1, released);
            Assert.IsFalse(handle.IsLoaded);
            using (LogRecorder log = new LogRecorder())
            {
                Assert.IsNull(handle.Get("shared"));
                Assert.IsTrue(log.Contains("not loaded"));
            }
        }
    }

    [TestFixture]
    public class ScreenUtilityTests : TweenFixture
    {
        [Test]
        public void AStopwatchCheckRestartsTheIntervalWhetherOrNotItPassed()
        {
            Stopwatch watch = new Stopwatch(2f, true);
            Assert.IsTrue(watch.CheckInterval());
            Frames(15);
            Assert.IsFalse(watch.CheckInterval(), "one second later");
            Frames(23);
            Assert.IsFalse(watch.CheckInterval(), "1.5 s after the second check");
            Frames(31);
            Assert.IsTrue(watch.CheckInterval());
            Assert.IsTrue(watch.TakeToken());
            Assert.IsFalse(watch.TakeToken());
            watch.AddToken();
            Assert.IsTrue(watch.TakeToken());
        }

        [Test]
        public void AnAutoDestroyFadesFromItsStartAndGoesJustPastItsLifetime()
        {
            QuadProbeSprite sprite = MakeSprite(new Color(1, 1, 1, 1));
            AutoDestroy auto = sprite.gameObject.AddComponent<AutoDestroy>();
            auto.fadeOut = true;
            auto.fadeStart = 1f;
            auto.lifetime = 2f;
            Frames(14);
            Assert.AreEqual(1f, sprite.Color.a, "no fade in the first second");
            Frames(8);
            Assert.AreEqual(auto.age - 1f, 1f - sprite.Color.a, 1e-3f, "the alpha follows the age");
            Assert.AreEqual(0.5f, sprite.Color.a, 0.1f, "about half at 1.5 s");
            float lastAge = auto.age;
            for (int i = 0; i < 12 && sprite != null; ++i)
            {
                lastAge = auto.age;
                Frames(1);
                if (sprite != null)
                    Assert.LessOrEqual(auto.age, 2f, "still there only up to its lifetime");
            }
            Assert.IsTrue(sprite == null);
            Assert.Greater(lastAge + Frame, 2f);
        }

        [Test]
        public void AnAutoDestroyFadingAtItsLifetimeNeverFades()
        {
            QuadProbeSprite sprite = MakeSprite(new Color(1, 1, 1, 1));
            AutoDestroy auto = sprite.gameObject.AddComponent<AutoDestroy>();
            auto.fadeOut = true;
            auto.fadeStart = 0.5f;
            auto.lifetime = 0.5f;
            Frames(1);
            Assert.IsFalse(auto.fadeOut);
            Frames(8);
            Assert.IsTrue(sprite == null);
        }

        [Test]
        public void ASecondResourceDebugRemovesItself()
        {
            ResourceDebug first = new GameObject("debug 1").AddComponent<ResourceDebug>();
            ResourceDebug second = Make("debug 2").AddComponent<ResourceDebug>();
            Frames(1);
            Assert.AreSame(first, ResourceDebug.instance);
            Assert.IsTrue(second == null);
            Assert.IsTrue(first != null);
            Object.DestroyImmediate(first.gameObject);
            Assert.IsNull(ResourceDebug.instance);
        }

        [Test]
        public void ListingObjectsNamesEachWithItsIndex()
        {
            GameObject listed = Make("ListedObject");
            using (LogRecorder log = new LogRecorder())
            {
                ResourceDebug.Press(4);
                Assert.IsTrue(log.lines.Exists(l => l.Contains(ResourceDebug.Separator + "ListedObject" + ResourceDebug.LineSeparator)));
            }
            Assert.IsTrue(listed != null);
        }

        // The panel on its own object is brought in forward at start; without one, the start logs
        // the object's name and nothing else happens.
        [TestCase(true)]
        [TestCase(false)]
        public void AnAutoPresentPanelBringsInThePanelOnItsObject(bool withPanel)
        {
            GameObject go = Make("auto panel");
            go.SetActive(false);
            BasicPanel panel = withPanel ? go.AddComponent<BasicPanel>() : null;
            BasicPanel other = Make("other panel").AddComponent<BasicPanel>();
            go.AddComponent<AutoPresentPanel>();
            List<string> ended = new List<string>();
            foreach (BasicPanel each in new[] { panel, other })
                if (each != null)
                    each.AddChangeHandler(p => ended.Add(((UIPanelBase)p).name + ":" + ((UIPanelBase)p).LastTransitionIndex));
            using (LogRecorder log = new LogRecorder())
            {
                go.SetActive(true);
                Frames(1);
                Assert.AreEqual(withPanel ? 0 : 1, log.lines.FindAll(l => l.Contains(AutoPresentPanel.NoPanelError + "auto panel")).Count);
            }
            // Its bring-in ran once, to its end; a panel elsewhere is left alone.
            CollectionAssert.AreEqual(withPanel ? new[] { "auto panel:0" } : new string[0], ended);
        }
    }

    [TestFixture]
    public class WorldTextTests : ScreenServicesFixture
    {
        ScreenTransition Played(ScreenTransitionKind kind, float hold, Vector3 move, bool positiveTurn = true)
        {
            GameObject go = Object.Instantiate(worldTextTemplate) as GameObject;
            made.Add(go);
            ScreenTransition t = go.GetComponent<ScreenTransition>();
            t.kind = kind;
            t.Play("AB", new Vector3(1, 2, 0), move, 0f, 1f, hold, positiveTurn, 4);
            return t;
        }

        [Test]
        public void APopHoldingTwoSecondsGoesAtTwoPointSix()
        {
            ScreenTransition t = Played(ScreenTransitionKind.Pop, 2f, Vector3.zero);
            Frames(6);
            Assert.AreEqual(1f, t.transform.localScale.x, 1e-3f, "grown after 0.4 s");
            Frames(31);
            Assert.IsTrue(t != null, "still there at 2.47 s");
            Frames(4);
            Assert.IsTrue(t == null, "gone by 2.73 s");
        }

        [Test]
        public void AMoveFadeWithAShortHoldGoesHalfASecondAfterItsDelay()
        {
            ScreenTransition t = Played(ScreenTransitionKind.MoveFade, 0.2f, Vector3.right);
            Frames(6);
            Assert.IsTrue(t != null);
            Frames(3);
            Assert.IsTrue(t == null, "the fade of no duration ended at 0.5 s");
        }

        [Test]
        public void AMoveFadePlayedAgainRestartsFromItsSetUp()
        {
            ScreenTransition t = Played(ScreenTransitionKind.MoveFade, 2f, new Vector3(1, 0, 0));
            Frames(8);
            Assert.Greater(t.transform.position.x, 1.2f);
            t.Play("AB", new Vector3(1, 2, 0), new Vector3(1, 0, 0), 0f, 1f, 2f, true, 4);
            Assert.AreEqual(1f, t.transform.position.x, 1e-4f);
            Assert.AreEqual(0f, t.transform.localScale.x, 1e-4f);
            Frames(27);
            Assert.IsTrue(t != null, "the first run's fade was stopped: 2.33 s after it started");
            Assert.AreEqual(1f + 27 * Frame / 2f, t.transform.position.x, 0.05f, "one move, not two");
            Frames(4);
            Assert.IsTrue(t == null);
        }

        [Test]
        public void ASpinWithANegativeTurnGoesFromMinusNinetyToZeroAndBack()
        {
            ScreenTransition t = Played(ScreenTransitionKind.Spin, 1f, Vector3.zero, false);
            Assert.AreEqual(-90f, TweenAngles.Delta(0f, t.transform.localEulerAngles.z), 0.5f);
            Frames(12);
            Assert.AreEqual(0f, TweenAngles.Delta(0f, t.transform.localEulerAngles.z), 0.5f, "turned upright at 0.8 s");
            Frames(20);
            Assert.IsTrue(t != null);
            Assert.AreEqual(-90f, TweenAngles.Delta(0f, t.transform.localEulerAngles.z), 12f, "turned back by 2.13 s");
            Frames(3);
            Assert.IsTrue(t == null);
        }

        [Test]
        public void APopShakeEndsInvisibleButIsNeverDestroyed()
        {
            ScreenTransition t = Played(ScreenTransitionKind.PopShake, 0.5f, Vector3.zero);
            Frames(45);
            Assert.IsTrue(t != null);
            Assert.AreEqual(0f, t.transform.localScale.x, 1e-3f);
            Assert.AreEqual(0f, t.label.Color.a, 1e-3f);
        }

        [Test]
        public void APopMoveMovesByItsOffsetAndGoesAtTheEndOfItsFade()
        {
            ScreenTransition t = Played(ScreenTransitionKind.PopMove, 1f, new Vector3(2, 0, 0));
            Frames(15);
            Assert.AreEqual(3f, t.transform.position.x, 1e-3f, "moved by the offset over the hold");
            Assert.IsTrue(t != null);
            Frames(4);
            Assert.IsTrue(t == null, "gone 0.2 s after the hold");
        }

        [Test]
        public void AKindWithoutAnimationSetsItsTextAndStaysStill()
        {
            ScreenTransition t = Played((ScreenTransitionKind)7, 1f, Vector3.right);
            Assert.AreEqual("AB", t.label.Text);
            Assert.AreEqual(new Vector3(1, 2, 0), t.position);
            Assert.AreEqual(4, t.anchor);
            Frames(45);
            Assert.IsTrue(t != null);
            Assert.AreEqual(Vector3.one, t.transform.localScale);
            Assert.AreEqual(Vector3.zero, t.transform.position, "where it was made");
        }
    }

    [TestFixture]
    public class DebugOverlayTests
    {
        static readonly object[] Rates =
        {
            new object[] { 29f, FpsDisplay.Good }, new object[] { 20f, FpsDisplay.Warn }, new object[] { 19.9f, FpsDisplay.Bad },
            new object[] { float.PositiveInfinity, FpsDisplay.Good },
        };

        [TestCaseSource("Rates")]
        public void TheRateIsColouredByItsThresholds(float rate, Color colour)
        {
            GameObject go = new GameObject("fps");
            go.SetActive(false);
            FpsDisplay display = go.AddComponent<FpsDisplay>();
            Assert.AreEqual(colour, display.ColourOf(rate));
            Object.DestroyImmediate(go);
        }

        [Test]
        public void TextureSizesFollowTheirFormatsBitsPerPixel()
        {
            Assert.AreEqual(131072f, TextureDebug.EstimateBytes(512, 512, 33));
            Assert.AreEqual(512f * 512f * 4f, TextureDebug.EstimateBytes(512, 512, 4));
            using (LogRecorder log = new LogRecorder())
            {
                Assert.AreEqual(0f, TextureDebug.EstimateBytes(512, 512, 6));
                Assert.AreEqual(1, log.Count(LogType.Error));
                StringAssert.EndsWith("6", log.lines[0]);
            }
        }

        [Test]
        public void RepeatedNamesGetTheSeparatorAndACountAndTheLargestComesFirst()
        {
            List<KeyValuePair<string, float>> entries = TextureDebug.Collect(new[] { "N", "N", "M", "N" }, new[] { 1f, 2f, 10f, 3f });
            string sep = TextureDebug.NameSeparator;
            CollectionAssert.AreEqual(new[] { "M", "N" + sep + "2", "N" + sep + "1", "N" },
                entries.ConvertAll(e => e.Key));
        }

        [Test]
        public void LoadedTexturesAreCounted()
        {
            Texture2D a = new Texture2D(64, 32, TextureFormat.RGBA32, false);
            a.name = "debug-texture";
            Texture2D b = new Texture2D(8, 8, TextureFormat.RGBA32, false);
            b.name = "debug-texture";
            List<KeyValuePair<string, float>> entries = TextureDebug.CollectTextures();
            List<float> sizes = entries.FindAll(e => e.Key == "debug-texture" || e.Key == "debug-texture" + TextureDebug.NameSeparator + "1")
                .ConvertAll(e => e.Value);
            CollectionAssert.AreEquivalent(new[] { 64f * 32f * 4f, 8f * 8f * 4f }, sizes);
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
        }
    }
}
