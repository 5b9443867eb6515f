using System;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A label owner that counts what its text tells it.
    public class TextOwnerProbe : MonoBehaviour, ISpriteTextOwner
    {
        public bool follows = true;
        public bool hiddenState;
        public bool fits;
        public int colliderUpdates;
        public int extentUpdates;

        public bool LabelFollowsHidden { get { return follows; } }
        public bool IsHidden { get { return hiddenState; } }
        public bool ColliderFitsContent { get { return fits; } }
        public void UpdateCollider() { ++colliderUpdates; }
        public void UpdateExtents() { ++extentUpdates; }
    }

    // Text settings on real frames: the orthographic camera of half height 24 over the 48-pixel-high
    // headless surface (one world unit per screen pixel), the block font.
    [TestFixture]
    public class SpriteTextTests : HeadlessCameraFixture
    {
        SpriteText Started(string text, bool pixelPerfect = false, Camera camera = null)
        {
            SpriteText t = BlockFont.NewText(made);
            t.renderCamera = camera != null ? camera : cam;
            t.pixelPerfect = pixelPerfect;
            t.Text = text;
            return t;
        }

        // A second camera of that half height over the same 48 rows.
        Camera MakeCamera(float halfHeight)
        {
            Color background = new Color(0, 0, 0, 1);
            GameObject go = GraphicsProbe.NewOrthographicCamera(halfHeight, ref background);
            made.Add(go);
            return go.GetComponent<Camera>();
        }

        [Test]
        public void PixelPerfectSizingFollowsTheCamera()
        {
            SpriteText t = Started("AB", true);
            Assert.AreEqual(1f, t.WorldUnitsPerScreenPixel, 1e-5f);
            Assert.AreEqual(8f, t.characterSize, 1e-4f);
            Assert.AreEqual(new Vector3(11, -8, 0), t.BottomRight);
            t.RenderCamera = MakeCamera(48);
            Assert.AreEqual(2f, t.WorldUnitsPerTexel, 1e-5f, "one texel over one pixel of the new camera");
            Assert.AreEqual(16f, t.characterSize, 1e-4f);
            Assert.AreEqual(22f, t.BottomRight.x, 1e-4f);
            Assert.AreEqual(-16f, t.BottomRight.y, 1e-4f);
            Assert.AreEqual(1.1f * 10f * 2f, t.LineSpan, 1e-3f);
        }

        [Test]
        public void SetCharacterSizeTurnsPixelPerfectOff()
        {
            SpriteText t = Started("AB", true);
            t.SetCharacterSize(2);
            Assert.IsFalse(t.pixelPerfect);
            Assert.AreEqual(0.25f, t.WorldUnitsPerTexel);
            Assert.AreEqual(new Vector3(2.75f, -2f, 0f), t.BottomRight, "the nominal size is 2 units tall");
            t.RenderCamera = MakeCamera(48);
            Assert.AreEqual(2f, t.characterSize, "a camera change no longer resizes it");
        }

        [Test]
        public void MaxWidthInPixelsIsMeasuredOnTheCamera()
        {
            SpriteText t = Started("ABAB", false, MakeCamera(48));
            t.maxWidthInPixels = true;
            t.SetMaxWidth(6);
            Assert.AreEqual("AB\nAB", t.DisplayText, "6 pixels of 2 units");
            t.maxWidthInPixels = false;
            t.SetMaxWidth(6);
            Assert.AreEqual("A\nB\nA\nB", t.DisplayText, "6 units");
        }

        [Test]
        public void ClippingRebuildsOnlyWhenItChanges()
        {
            SpriteText t = Started("AB");
            TextOwnerProbe owner = t.gameObject.AddComponent<TextOwnerProbe>();
            t.parentControl = owner;
            t.SetClippingRect(new Rect3D(new Rect(-100, -100, 200, 200)));
            Assert.AreEqual(1, owner.extentUpdates);
            t.Clipped = true;
            Assert.IsTrue(t.Clipped);
            Assert.AreEqual(1, owner.extentUpdates, "already clipped: no rebuild");
            t.Clipped = false;
            Assert.IsFalse(t.Clipped);
            Assert.AreEqual(2, owner.extentUpdates);
            t.Clipped = false;
            Assert.AreEqual(2, owner.extentUpdates, "already unclipped: nothing");
            t.ignoreClipping = true;
            t.SetClippingRect(new Rect3D(new Rect(0, 0, 1, 1)));
            Assert.IsFalse(t.Clipped);
            Assert.AreEqual(2, owner.extentUpdates);
        }

        [Test]
        public void TheOwnerHearsOfEveryRebuild()
        {
            SpriteText t = Started("AB");
            TextOwnerProbe owner = t.gameObject.AddComponent<TextOwnerProbe>();
            t.parentControl = owner;
            t.Text = "A";
            Assert.AreEqual(new[] { 0, 1 }, new[] { owner.colliderUpdates, owner.extentUpdates });
            owner.fits = true;
            t.Text = "B";
            Assert.AreEqual(new[] { 1, 2 }, new[] { owner.colliderUpdates, owner.extentUpdates });
        }

        [TestCase(true, true, true)]
        [TestCase(true, false, false)]
        [TestCase(false, true, false)]
        public void EnablingTakesTheOwnersHiddenState(bool follows, bool ownerHidden, bool hidden)
        {
            SpriteText t = Started("AB");
            TextOwnerProbe owner = t.gameObject.AddComponent<TextOwnerProbe>();
            owner.follows = follows;
            owner.hiddenState = ownerHidden;
            t.parentControl = owner;
            t.gameObject.SetActive(false);
            t.gameObject.SetActive(true);
            Assert.AreEqual(hidden, t.IsHidden);
            Assert.AreEqual(!hidden, t.GetComponent<Renderer>().enabled);
        }

        [Test]
        public void PersistentCannotBeTakenBack()
        {
            SpriteText t = Started("AB");
            t.Persistent = true;
            t.Persistent = false;
            Assert.IsTrue(t.Persistent);
        }

        [Test]
        public void CopyTakesTheSettingsButNotTheCharacterSpacing()
        {
            SpriteText source = Started("ba");
            source.SetCharacterSpacing(2);
            source.SetAnchor(SpriteText.Anchor.MiddleCenter);
            source.color = new Color(1, 0, 0, 1);
            SpriteText copy = Started("AV");
            copy.Copy(source);
            Assert.AreEqual(1f, copy.CharacterSpacing);
            Assert.AreEqual(SpriteText.Anchor.MiddleCenter, copy.anchor);
            Assert.AreEqual("BA", copy.Text);
            Assert.AreEqual("BA", copy.DisplayText);
            Assert.AreEqual(new Color(1, 0, 0, 1), copy.QuadColors[0]);
            Assert.AreSame(source.Font, copy.Font);
        }

        [Test]
        public void SetColorStartsAComponentThatHasNotStarted()
        {
            SpriteText t = BlockFont.NewText(made);
            t.renderCamera = cam;
            t.text = "AB";
            t.SetColor(new Color(0, 0, 1, 1));
            Assert.AreEqual("AB", t.DisplayText);
            Assert.AreEqual(1f, t.WorldUnitsPerScreenPixel, 1e-5f, "started: the camera was measured");
            Assert.AreEqual(new Color(0, 0, 1, 1), t.QuadColors[4]);
        }

        [Test]
        public void WithoutAFontOneWarningAndTextDoesNothing()
        {
            GameObject go = new GameObject("fontless");
            made.Add(go);
            SpriteText t;
            using (LogRecorder log = new LogRecorder())
            {
                t = go.AddComponent<SpriteText>();
                t.Text = "ab";
                Assert.AreEqual(1, log.lines.FindAll(l => l.Contains("'fontless'") && l.Contains("font definition")).Count,
                                string.Join("\n", log.lines.ToArray()));
            }
            Assert.AreEqual(SpriteText.DefaultText, t.Text);
            Assert.AreEqual(string.Empty, t.DisplayText);
            Assert.AreEqual(0f, t.BaseHeight);
            Assert.AreEqual(0f, t.GetWidth("AB"));
        }

        [Test]
        public void ATextDestroyedWithoutDeleteTakesItsMeshWithIt()
        {
            SpriteText t = Started("AB");
            GameObject go = t.gameObject;
            Mesh mesh = go.GetComponent<MeshFilter>().sharedMesh;
            Assert.IsTrue(mesh != null);
            made.Remove(go);
            Object.DestroyImmediate(go);
            Assert.IsTrue(mesh == null, "the mesh is destroyed with the component");
        }

        // A snapshot answers whether a recorded setting changed; a camera change re-applies the camera.
        [TestCase("none", false)]
        [TestCase("text", true)]
        [TestCase("size", true)]
        [TestCase("colour", true)]
        [TestCase("NaN spacing", true)]
        [TestCase("pixel perfect", true)]
        [TestCase("camera", true)]
        [TestCase("editor hidden", true)]
        public void SnapshotsNoticeChangedSettings(string change, bool changed)
        {
            SpriteText t = Started("AB");
            SpriteTextSnapshot snapshot = new SpriteTextSnapshot();
            snapshot.Record(t);
            switch (change)
            {
                case "text": t.text = "BA"; break;
                case "size": t.characterSize = 3f; break;
                case "colour": t.color = new Color(1, 1, 1, 0.5f); break;
                case "NaN spacing": t.characterSpacing = float.NaN; snapshot.Record(t); break;
                case "pixel perfect": t.pixelPerfect = true; break;
                case "camera": t.renderCamera = MakeCamera(48); break;
                case "editor hidden": t.editorHidden = true; break;
            }
            Assert.IsTrue(snapshot.Validate(t));
            Assert.AreEqual(changed, snapshot.HasChanged(t));
            if (change == "camera")
                Assert.AreEqual(2f, t.WorldUnitsPerScreenPixel, 1e-5f, "the new camera was applied");
            if (change == "editor hidden")
                Assert.IsTrue(t.IsHidden);
        }

        [TestCase(64, 16, 63f, 0f, 1f, 1f)]
        [TestCase(64, 16, 0f, 15f, 0f, 0f)]
        [TestCase(1, 16, 0f, 15f, 0f, 0f, TestName = "a texture one pixel wide answers 0 across")]
        [TestCase(64, 1, 63f, 0f, 1f, 0f, TestName = "a texture one pixel high answers 0 up")]
        [TestCase(0, 16, 3f, 3f, 0f, 0f, TestName = "no texture size")]
        public void PixelCoordinatesToTextureCoordinates(int width, int height, float x, float y, float u, float v)
        {
            SpriteText t = Started("AB");
            t.SetTextureSize(width, height);
            Vector2 uv = t.PixelCoordToUVCoord(x, y);
            Assert.AreEqual(u, uv.x, 1e-6f);
            Assert.AreEqual(v, uv.y, 1e-6f);
            Assert.IsFalse(float.IsNaN(uv.x) || float.IsInfinity(uv.x) || float.IsNaN(uv.y) || float.IsInfinity(uv.y));
        }
    }

    // Glyphs on screen: the block font's texture painted by the test, the sprite shader, pixel-perfect
    // under the camera of one unit per pixel; the text's origin at pixel (32, 24), so "AB" covers
    // columns 32-35 and 37-42 of rows 16-23.
    [TestFixture]
    public class SpriteTextPixelTests : HeadlessCameraFixture
    {
        static readonly Color32 kBlack = new Color32(0, 0, 0, 255);
        static readonly Color32 kWhite = new Color32(255, 255, 255, 255);
        static readonly Color32 kRed = new Color32(255, 0, 0, 255);

        Material material;
        Texture glyphs;

        [SetUp]
        public void MakeFontTexture()
        {
            material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            Assert.IsTrue(material != null, "the sprite shader compiles");
            glyphs = GraphicsProbe.NewPaintedTexture(BlockFont.TextureWidth, BlockFont.TextureHeight, BlockFont.Texels());
            Assert.IsTrue(glyphs != null);
            material.mainTexture = glyphs;
        }

        [TearDown]
        public void DestroyFontTexture()
        {
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(glyphs);
        }

        SpriteText Draw(string text)
        {
            SpriteText t = BlockFont.NewText(made, material);
            t.renderCamera = cam;
            t.pixelPerfect = true;
            t.Text = text;
            GraphicsProbe.RenderFrame();
            return t;
        }

        static void AssertRow(int y, params object[] columnsAndColours)
        {
            for (int i = 0; i < columnsAndColours.Length; i += 2)
                SpritePixelTests.AssertPixel((Color32)columnsAndColours[i + 1], (int)columnsAndColours[i], y);
        }

        [Test]
        public void LowerCaseDrawsAsCapitalsAtExactColumns()
        {
            SpriteText t = Draw("ab");
            Assert.AreEqual("AB", t.Text);
            foreach (int y in new[] { 16, 20, 23 })
                AssertRow(y, 31, kBlack, 32, kWhite, 35, kWhite, 36, kBlack, 37, kWhite, 42, kWhite, 43, kBlack);
            AssertRow(24, 33, kBlack, 40, kBlack);
            AssertRow(15, 33, kBlack, 40, kBlack);
        }

        [Test]
        public void AColourCodeReddensTheSecondGlyph()
        {
            Draw("a[#FF0000]b");
            AssertRow(20, 33, kWhite, 36, kBlack, 38, kRed, 42, kRed, 43, kBlack);
        }

        [Test]
        public void AClipRectangleCutsAGlyphAtItsEdge()
        {
            SpriteText t = Draw("ab");
            t.SetClippingRect(new Rect3D(new Rect(-100, -100, 108, 200)));
            GraphicsProbe.RenderFrame();
            AssertRow(20, 32, kWhite, 35, kWhite, 37, kWhite, 39, kWhite, 40, kBlack, 42, kBlack);
        }

        [Test]
        public void ATextWithoutFontOrMaterialTakesTheRoutersLabelDefaultsAndFirstCamera()
        {
            GameObject routerObject = new GameObject("router");
            made.Add(routerObject);
            UIManager router = routerObject.AddComponent<UIManager>();
            try
            {
                router.labelFont = BitmapFontTests.StoredDefinition();
                router.labelFontMaterial = material;
                router.cameras[0].camera = cam;
                GameObject go = new GameObject("label");
                made.Add(go);
                SpriteText t = go.AddComponent<SpriteText>();
                t.pixelPerfect = true;
                t.Text = "ab";
                Assert.IsTrue(t.fontDefinition == router.labelFont);
                Assert.AreSame(BitmapFontStore.GetFont(router.labelFont), t.Font);
                Assert.IsTrue(t.RenderCamera == cam, "the first input camera");
                Assert.AreEqual(1f, t.WorldUnitsPerScreenPixel, 1e-5f);
                GraphicsProbe.RenderFrame();
                AssertRow(20, 31, kBlack, 32, kWhite, 35, kWhite, 36, kBlack, 37, kWhite, 42, kWhite, 43, kBlack);
            }
            finally
            {
                Object.DestroyImmediate(routerObject);
                made.Remove(routerObject);
            }
            Assert.IsFalse(UIManager.Exists);
        }

        [Test]
        public void AHiddenTextDrawsNothing()
        {
            SpriteText t = Draw("ab");
            t.Hide(true);
            GraphicsProbe.RenderFrame();
            AssertRow(20, 33, kBlack, 38, kBlack);
        }
    }
}

namespace GameTests
{
    // A text switched off stops the tweens of its object. No frame runs here: the tween runner's
    // tests measure time from the frames the run has stepped so far.
    [TestFixture]
    public class SpriteTextTweenTests : MadeObjectsFixture
    {
        [TearDown]
        public void StopTweens()
        {
            if (YqAnimationRunner.Exists)
                YqAnimationRunner.instance.StopEverything();
        }

        [Test]
        public void DisablingTheTextStopsItsObjectsTweens()
        {
            SpriteText t = BlockFont.NewText(made);
            t.Text = "AB";
            GameObject other = new GameObject("other");
            made.Add(other);
            int before = YqAnimationRunner.RunningCount;
            YqAnimPosition moving = YqAnimPosition.RunTo(t.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.one,
                                                          YqAnimation.Linear, 10f, 0f, null, null);
            YqAnimPosition elsewhere = YqAnimPosition.RunTo(other, YqAnimation.VALUE_MODE.Absolute, Vector3.one,
                                                             YqAnimation.Linear, 10f, 0f, null, null);
            Assert.AreEqual(before + 2, YqAnimationRunner.RunningCount);
            t.enabled = false;
            Assert.IsFalse(moving.Running, "the text's object's tween stopped");
            Assert.IsTrue(elsewhere.Running, "another object's tween runs on");
            Assert.AreEqual(before + 1, YqAnimationRunner.RunningCount);
        }
    }
}
