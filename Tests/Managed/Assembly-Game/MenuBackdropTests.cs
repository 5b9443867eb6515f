using System;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The level grid's strip backdrop, the menu curtain, the loaders and the ambient decorations, on
    // frames of 1/15 s.
    [TestFixture]
    public class MenuBackdropTests : MenuFixture
    {
        PixelSprite Strip(float x, float width)
        {
            PixelSprite strip = Make("strip").AddComponent<PixelSprite>();
            strip.width = 1f;
            strip.height = 1f;
            strip.framePixelOrigin = new Vector2(x, 3f);
            strip.framePixelSize = new Vector2(width, 8f);
            return strip;
        }

        ProgressBar Backdrop(PixelSprite[] strips, float[] speeds, int covers)
        {
            GameObject go = Make("backdrop");
            go.SetActive(false);
            ProgressBar bar = go.AddComponent<ProgressBar>();
            bar.strips = strips;
            bar.stripSpeeds = speeds;
            bar.rowCovers = new SpriteRoot[covers];
            for (int i = 0; i < covers; ++i)
                bar.rowCovers[i] = Child(go, "cover " + i, Vector3.zero).AddComponent<QuadProbeSprite>();
            go.SetActive(true);
            return bar;
        }

        [Test]
        public void AStripOf64PixelsAt32PerSecondWrapsOnTheFrameItReaches128()
        {
            PixelSprite strip = Strip(0f, 64f);
            ProgressBar bar = Backdrop(new[] { strip }, new[] { 32f }, 0);
            Assert.AreEqual(0f, bar.stripOffsets[0], "the offsets start at the strips' own x");
            for (int step = 1; step < 8; ++step)
            {
                bar.Scroll(0.5f);
                Assert.AreEqual(16f * step, bar.stripOffsets[0], 1e-4f, "after " + step * 0.5f + " s");
                Assert.AreEqual(16f * step, strip.framePixelOrigin.x, 1e-4f);
            }
            bar.Scroll(0.5f);
            Assert.AreEqual(0f, bar.stripOffsets[0], "4 s brings it to 128, which wraps");
            Assert.AreEqual(3f, strip.framePixelOrigin.y, "the strip's y stays");
        }

        [Test]
        public void ShortSpeedAndCoverTablesAreLoggedOnceAndCountAsNone()
        {
            PixelSprite moving = Strip(5f, 64f), extra = Strip(7f, 64f);
            ProgressBar bar = Backdrop(new[] { moving, extra }, new[] { 10f }, 2);
            using (GameLogLines log = new GameLogLines())
            {
                bar.Scroll(1f);
                bar.Scroll(1f);
                bar.OpenRow(3);
                bar.LockRow(-1);
                Assert.AreEqual(1, log.CountOfType(LogType.Error), log.Joined);
            }
            Assert.AreEqual(25f, moving.framePixelOrigin.x, 1e-4f);
            Assert.AreEqual(7f, extra.framePixelOrigin.x, "a strip without a speed stands still");
            bar.OpenRow(1);
            Assert.IsTrue(bar.rowCovers[1].IsHidden);
            bar.LockRow(1);
            Assert.IsFalse(bar.rowCovers[1].IsHidden);
        }

        public const string ColouredShader = "Shader \"Test/Coloured\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1)\n" +
            "_MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            "SubShader { Pass { Cull Off SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } } }";

        [Test]
        public void ARowColourIsHalvedInEveryChannelAndARowPastTheTableIsIgnored()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            GameObject go = Make("row");
            go.AddComponent<SkinnedMeshRenderer>().sharedMaterial = GraphicsProbe.NewShaderMaterial(ColouredShader);
            ProgressBar bar = Backdrop(new PixelSprite[0], new float[0], 0);
            bar.rowRenderers = new[] { go.GetComponent<Renderer>() };
            bar.SetRowColour(0, Color.white);
            Color c = bar.rowRenderers[0].material.color;
            Assert.AreEqual(new[] { 0.5f, 0.5f, 0.5f, 0.5f }, new[] { c.r, c.g, c.b, c.a }, c.ToString());
            bar.SetRowColour(0, new Color(1f, 0.5f, 0f, 1f));
            c = bar.rowRenderers[0].material.color;
            Assert.AreEqual(new[] { 0.5f, 0.25f, 0f, 0.5f }, new[] { c.r, c.g, c.b, c.a });
            Assert.DoesNotThrow(() => bar.SetRowColour(1, Color.red));
        }

        AnimatedIcon Curtain(GameState state, bool withMovers = true)
        {
            flow.state = state;
            GameObject go = Make("curtain");
            go.SetActive(false);
            AnimatedIcon curtain = go.AddComponent<AnimatedIcon>();
            curtain.leftHalf = Child(go, "left", Vector3.zero).AddComponent<QuadProbeSprite>();
            curtain.rightHalf = Child(go, "right", Vector3.zero).AddComponent<QuadProbeSprite>();
            if (withMovers)
            {
                curtain.leftHalf.gameObject.AddComponent<MoveAnim>();
                curtain.rightHalf.gameObject.AddComponent<MoveAnim>();
            }
            go.SetActive(true);
            return curtain;
        }

        [TestCase(GameState.None, 0f)]
        [TestCase(GameState.MainMenu, 0f)]
        [TestCase(GameState.LevelSelect, 10f)]
        [TestCase(GameState.Playing, 10f)]
        public void TheCurtainStartsOpenInAnyStateButTheMainMenu(GameState state, float halfX)
        {
            AnimatedIcon curtain = Curtain(state);
            Assert.AreEqual(-halfX, curtain.leftHalf.transform.position.x, 1e-5f);
            Assert.AreEqual(halfX, curtain.rightHalf.transform.position.x, 1e-5f);
        }

        [Test]
        public void CloseAtOnceBringsTheOpenHalvesBackToTheMiddle()
        {
            AnimatedIcon curtain = Curtain(GameState.PackSelect);
            Frames(1);
            curtain.Close(0f);
            Frames(1);
            Assert.AreEqual(0f, curtain.leftHalf.transform.localPosition.x, 1e-5f);
            Assert.AreEqual(0f, curtain.rightHalf.transform.localPosition.x, 1e-5f);
            curtain.Open(1f);
            Frames(16);
            Assert.AreEqual(-10f, curtain.leftHalf.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(10f, curtain.rightHalf.transform.localPosition.x, 1e-4f);
        }

        [Test]
        public void HalvesWithoutAMoverStayWhereTheyAre()
        {
            AnimatedIcon curtain = Curtain(GameState.LevelSelect, false);
            Assert.DoesNotThrow(() => { curtain.Close(0f); curtain.Open(1f); });
            Assert.AreEqual(-10f, curtain.leftHalf.transform.position.x, 1e-5f);
        }

        // Decorations ------------------------------------------------------------------------

        GameObject FlyerPrefab()
        {
            // Active, so that copies wake; far away, and with a life that does not end in a test.
            GameObject prefab = Make("flyer prefab");
            prefab.transform.position = new Vector3(0f, -1000f, 0f);
            prefab.AddComponent<QuadProbeSprite>();
            prefab.AddComponent<AmbientFlyer>().lifetime = 1e6f;
            return prefab;
        }

        AmbientSpawner Spawner(int count, GameObject[] prefabs, Action<AmbientSpawner> configure = null)
        {
            GameObject go = Make("spawner");
            go.SetActive(false);
            AmbientSpawner spawner = go.AddComponent<AmbientSpawner>();
            spawner.count = count;
            spawner.prefabs = prefabs;
            if (configure != null)
                configure(spawner);
            go.SetActive(true);
            return spawner;
        }

        [Test]
        public void ASpawnerOfNoFlyersStaysAndOneWithoutPrefabsOrANegativeCountGoes()
        {
            AmbientSpawner none = Spawner(0, new[] { FlyerPrefab() });
            Frames(2);
            Assert.IsTrue(none != null, "count 0 spawns nothing and keeps the spawner");
            Assert.AreEqual(0, none.flyers.Length);
            Assert.AreEqual(0, none.transform.childCount);
            foreach (int count in new[] { -1, 3 })
            {
                using (GameLogLines log = new GameLogLines())
                {
                    AmbientSpawner bad = Spawner(count, count < 0 ? new[] { FlyerPrefab() } : new GameObject[0]);
                    Frames(1);
                    Assert.AreEqual(1, log.CountOfType(LogType.Warning), log.Joined);
                    Assert.IsTrue(bad == null, "count " + count + ": the spawner destroyed itself");
                }
            }
        }

        [TestCase(0, 1, -1)]
        [TestCase(1, -1, 1)]
        [TestCase(3, 1, 0)]
        [TestCase(7, -1, -1)]
        [TestCase(7, 1, 1)]
        public void SpinModesSetTheSign(int mode, int own, int expected)
        {
            Assert.AreEqual(expected, AmbientSpawner.SpinSign(mode, own));
        }

        [Test]
        public void SpinModeTwoTakesTheSignFromTheParityOfADraw()
        {
            for (int seed = 1; seed < 9; ++seed)
            {
                OrvelEngine.Random.seed = seed;
                int draw = OrvelEngine.Random.Range(0, 100);
                OrvelEngine.Random.seed = seed;
                Assert.AreEqual(draw % 2 == 0 ? 1 : -1, AmbientSpawner.SpinSign(2, 0), "seed " + seed);
            }
        }

        [Test]
        public void AFlyerWithoutLifetimeFinishesOnItsFirstUpdateAndTheLastOneEndsTheSpawner()
        {
            // Both wait for a release that never comes in the test, so their steps are driven here.
            AmbientSpawner spawner = Spawner(2, new[] { FlyerPrefab() }, s =>
            {
                s.delays = new[] { 100f, 100f };
                s.directions = new[] { new Vector3(2f, 0f, 0f), new Vector3(0f, 3f, 0f) };
                s.speedMin = s.speedMax = 3f;
                s.startScaleMin = s.startScaleMax = 2f;
                s.endScaleMin = s.endScaleMax = 4f;
                s.fadeMin = s.fadeMax = 1.5f;
                s.spinMode = 3;
            });
            Frames(1);
            AmbientFlyer first = spawner.flyers[0];
            AmbientFlyer second = spawner.flyers[1];
            Assert.AreSame(spawner, first.spawner);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), first.direction, "directions are normalised");
            Assert.AreEqual(0, first.spinSign);
            Assert.AreEqual(2f, first.transform.localScale.x, 1e-5f, "the start scale");
            Vector3 start = first.transform.position;
            first.Step(0.1f);
            Assert.AreEqual(start.x + 0.3f, first.transform.position.x, 1e-4f, "one step of motion");
            Assert.AreEqual(4f, first.transform.localScale.x, 1e-5f, "lifetime 0 scales to the end at once");
            Assert.AreEqual(1f - 0.15f, first.sprite.Color.a, 1e-4f, "one step of fading");
            Assert.AreEqual(1, spawner.finished);
            Frames(1);
            Assert.IsTrue(first == null, "the flyer destroyed itself");
            Assert.IsTrue(spawner != null, "one flyer is left");
            second.Step(0.1f);
            Frames(1);
            Assert.IsTrue(spawner == null, "the last flyer ends the spawner");
        }

        [Test]
        public void AFlyerWithADelayWaitsDisabledUnderTheSpawnerAndIsReleasedFree()
        {
            AmbientSpawner spawner = Spawner(1, new[] { FlyerPrefab() }, s =>
            {
                s.delays = new[] { 0.2f };
                s.baseDelay = 0.1f;
                s.lifetimeMin = s.lifetimeMax = 10f;
            });
            AmbientFlyer flyer = spawner.flyers[0];
            Frames(1);
            Assert.IsFalse(flyer.enabled);
            Assert.IsTrue(flyer.sprite.IsHidden, "a disabled flyer does not show");
            Assert.AreSame(spawner.transform, flyer.transform.parent);
            Frames(5);
            Assert.IsTrue(flyer.enabled, "released after 0.3 s");
            Assert.IsFalse(flyer.sprite.IsHidden);
            Assert.IsNull(flyer.transform.parent);
            made.Add(flyer.gameObject);
        }

        [Test]
        public void ADelayedPanelComesInAfterItsDelayWithAnExtraMoveAndThenGoes()
        {
            GameObject go = Make("delayed");
            go.SetActive(false);
            go.AddComponent<BasicPanel>();
            DelayedPanelShow show = go.AddComponent<DelayedPanelShow>();
            show.delay = 0.2f;
            show.target = new Vector3(4f, 0f, 0f);
            go.SetActive(true);
            Frames(2);
            Assert.AreEqual(0, go.GetComponent<BasicPanel>().TransitionNamed(MenuNames.PanelShowTransition).settings.Length,
                "nothing before the delay");
            Frames(2);
            YqTransition present = go.GetComponent<BasicPanel>().TransitionNamed(MenuNames.PanelShowTransition);
            Assert.AreEqual(1, present.settings.Length, "the move is added to the present transition");
            Assert.AreEqual(YqAnimation.ANIM_TYPE.Position, present.animTypes[0]);
            Assert.AreEqual(new[] { 0.6f, 0.5f }, new[] { present.settings[0].delay, present.settings[0].duration });
            Frames(6);
            Assert.AreEqual(0f, go.transform.localPosition.x, 1e-4f, "the move waits 0.6 s");
            Frames(14);
            Assert.IsTrue(go == null, "the panel's object goes when its transition has ended");
        }

        [Test]
        public void ATextureLoaderPutsItsTextureOnItsSpriteAndRefusesOtherAssets()
        {
            bool device = GraphicsProbe.StartHeadlessDevice();
            Texture2D texture = new Texture2D(2, 2, TextureFormat.RGBA32, false);
            EngineProbe.AddResource("tests/menus/picture", texture);
            EngineProbe.AddResource("tests/menus/notapicture", EngineProbe.MakeTextAsset(new byte[] { 65 }));
            foreach (string path in new[] { "Tests/Menus/Picture", "Tests/Menus/NotAPicture", "Tests/Menus/Nothing" })
            {
                GameObject go = Make("loader " + path);
                go.SetActive(false);
                TextureLoader loader = go.AddComponent<TextureLoader>();
                loader.path = path;
                loader.target = Child(go, "target", Vector3.zero).AddComponent<QuadProbeSprite>();
                // Awake gives the sprite its renderer; the loader starts in the next frame.
                go.SetActive(true);
                if (device)
                    loader.target.GetComponent<Renderer>().sharedMaterial = GraphicsProbe.NewShaderMaterial(ColouredShader);
                using (GameLogLines log = new GameLogLines())
                {
                    Frames(1);
                    Assert.AreEqual(path.EndsWith("NotAPicture") ? 1 : 0, log.CountOfType(LogType.Error), path + ": " + log.Joined);
                }
                if (!device)
                    continue;
                Renderer r = loader.target.GetComponent<Renderer>();
                bool loaded = r.sharedMaterial != null && r.sharedMaterial.mainTexture == texture;
                Assert.AreEqual(path.EndsWith("Picture") && !path.EndsWith("NotAPicture"), loaded, path);
            }
        }

        [Test]
        public void ASceneLoaderClearsTheScreenToBlackWhenItStartsAndAsksForTheMenuScene()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            Color red = new Color(1f, 0f, 0f, 1f);
            GameObject view = GraphicsProbe.NewOrthographicCamera(24f, ref red);
            made.Add(view);
            GraphicsProbe.RenderFrame();
            SpritePixelTests.AssertPixel(new Color32(255, 0, 0, 255), 32, 24);
            // No camera draws from here on: the frame shows what the loader leaves.
            view.SetActive(false);
            SceneLoader loader = Make("scene loader").AddComponent<SceneLoader>();
            using (GameLogLines log = new GameLogLines())
            {
                Frames(1);
                // The test runner has no scenes, so the load it starts is refused by name.
                Assert.AreEqual(1, log.Count("Level 'Menu'"), log.Joined);
            }
            Assert.IsNull(loader.loading);
            foreach (int[] p in new[] { new[] { 32, 24 }, new[] { 0, 0 }, new[] { 63, 47 } })
                SpritePixelTests.AssertPixel(new Color32(0, 0, 0, 255), p[0], p[1]);
        }

        [TestCase(0f, 0f, 1f, 15f)]
        [TestCase(0f, 0f, 0f, 0f)]
        public void AnAxisRotatorTurnsAboutItsAxisAndAZeroAxisStaysStill(float x, float y, float z, float degrees)
        {
            GameObject go = Make("rotator");
            go.SetActive(false);
            AxisRotator rotator = go.AddComponent<AxisRotator>();
            rotator.axis = new Vector3(x, y, z) * 3f;
            rotator.speed = 22.5f;
            go.SetActive(true);
            Frames(10);
            Assert.AreEqual(degrees, go.transform.eulerAngles.z, 1e-2f);
        }
    }
}
