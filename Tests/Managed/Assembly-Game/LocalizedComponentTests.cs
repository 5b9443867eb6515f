using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    [TestFixture]
    public class LocalizedComponentTests : TextTableFixture
    {
        [Test]
        public void ALocalizedTextRegistersOnceHoweverOftenItIsActivated()
        {
            StartTable(null, Language("English"));
            SpriteText t = NewText(new Vector3(1, 1, 0));
            LocalizedText text = t.gameObject.AddComponent<LocalizedText>();
            text.textKey = "label";
            Frames(2);
            Assert.IsTrue(text.initialized);
            Assert.AreEqual("CAB", t.Text);
            text.enabled = false;
            Frames(1);
            text.enabled = true;
            t.gameObject.SetActive(false);
            t.gameObject.SetActive(true);
            text.Init();
            Frames(1);
            Assert.AreEqual(1, TextTable.RegisteredCount);
            Assert.IsTrue(TextTable.IsRegistered(text));
        }

        // A popup fills placeholders of its localised labels each time it is shown: shown again,
        // the labels hold their texts from the table, not those of the showing before.
        [Test]
        public void APopupShownAgainReplacesInItsLabelsCurrentTexts()
        {
            StartTable(null, Language("English"));
            GameObject holder = new GameObject("popup");
            made.Add(holder);
            PopupC popup = holder.AddComponent<PopupC>();
            SpriteText t = NewText(Vector3.zero);
            t.transform.parent = holder.transform;
            t.gameObject.AddComponent<LocalizedText>().textKey = "label";
            Frames(2);
            Assert.AreEqual("CAB", t.Text);
            popup.ReplaceInTexts("A", "V");
            Assert.AreEqual("CVB", t.Text, "the first showing");
            // The end of the dismissal forgets the collected sprites.
            popup.textSprites = null;
            popup.localizedTexts = null;
            popup.ReplaceInTexts("A", "B");
            Assert.AreEqual("CBB", t.Text, "the second showing starts from the label's text");
            popup.ReplaceInTexts("B", "A");
            Assert.AreEqual("CAA", t.Text, "a second call in one showing works on the replaced text");
        }

        [Test]
        public void ALocalizedTextWithoutKeysOrSpriteChangesNothing()
        {
            StartTable(null, Language("English"));
            SpriteText t = NewText(new Vector3(1, 2, 0));
            t.Text = "ABC";
            LocalizedText keyless = t.gameObject.AddComponent<LocalizedText>();
            GameObject bare = new GameObject("bare");
            made.Add(bare);
            LocalizedText spriteless = bare.AddComponent<LocalizedText>();
            spriteless.textKey = "label";
            Frames(2);
            TextTable.ReapplyAll();
            Assert.AreEqual("ABC", t.Text);
            Assert.AreEqual(new Vector3(1, 2, 0), t.transform.localPosition);
            Assert.IsTrue(TextTable.IsRegistered(keyless));
            Assert.IsTrue(TextTable.IsRegistered(spriteless), "stays registered without a sprite");
        }

        [Test]
        public void AnExtraStyleAndOneLineModeApplyAfterTheText()
        {
            StartTable(null, Language("English"));
            SpriteText t = NewText(new Vector3(2, 0, 0));
            LocalizedText text = t.gameObject.AddComponent<LocalizedText>();
            text.textKey = "long";
            text.styleKey = "extra";
            text.oneLine = true;
            Frames(2);
            TextTable.ReapplyAll();
            Assert.AreEqual("A B", t.Text);
            Assert.AreEqual(3f, t.characterSize);
            Assert.AreEqual(new Vector3(1, 0, 0), t.transform.localPosition, "the extra style's offset from the base");
        }

        [Test]
        public void ALanguageSwitchChangesLabelsAndTextsButNotPictures()
        {
            StartTable("English", Language("English"), Language("French"));
            SpriteText labelSprite = NewText(Vector3.zero);
            LocalizedLabel label = labelSprite.gameObject.AddComponent<LocalizedLabel>();
            label.key = "LABEL";
            SpriteText textSprite = NewText(Vector3.zero);
            LocalizedText text = textSprite.gameObject.AddComponent<LocalizedText>();
            text.textKey = "label";
            QuadProbeSprite picture = new GameObject("picture").AddComponent<QuadProbeSprite>();
            made.Add(picture.gameObject);
            picture.Start();
            picture.gameObject.AddComponent<LocalizedImage>().imageName = "FLAG";
            QuadProbeSprite poster = new GameObject("poster").AddComponent<QuadProbeSprite>();
            made.Add(poster.gameObject);
            poster.Start();
            poster.GetComponent<Renderer>().sharedMaterial = new Material(Resources.Load(FontMaterialPath) as Material);
            poster.gameObject.AddComponent<LocalizedTexture>().textureName = "poster";
            Frames(2);
            Assert.AreEqual("CAB", labelSprite.Text);
            Assert.AreEqual("CAB", textSprite.Text);
            Assert.AreEqual(4f, picture.width);
            Assert.AreEqual(3f, picture.height);
            Assert.AreEqual(new Rect(0.25f, 0.5f, 0.25f, 0.5f), picture.UVRect);
            Assert.AreEqual(new Vector2(5, 6), picture.Frame.extentScale, "the frame's vectors in reverse order");
            Assert.AreEqual(new Vector2(1, 2), picture.Frame.bottomRightExtent);
            Assert.IsTrue(picture.GetComponent<LocalizedImage>() == null, "a picture component removes itself");
            Assert.IsTrue(poster.GetComponent<LocalizedTexture>() == null);
            Assert.AreEqual(new Vector2(2, 2), poster.TexturePixelSize, "the English poster");

            Assert.IsTrue(TextTable.SelectLanguage("French"));
            Assert.AreEqual("BAC", labelSprite.Text);
            Assert.AreEqual("BAC", textSprite.Text);
            Assert.AreEqual(4f, picture.width, "the picture keeps the first language's frame");
            Assert.AreEqual(new Vector2(2, 2), poster.TexturePixelSize, "the poster keeps the first language's texture");
            Assert.AreEqual(2, TextTable.RegisteredCount);
        }

        [Test]
        public void AMissingLabelKeyShowsTheKey()
        {
            StartTable(null, Language("English"));
            SpriteText t = NewText(Vector3.zero);
            t.gameObject.AddComponent<LocalizedLabel>().key = "no.such.key";
            Frames(2);
            StringAssert.AreEqualIgnoringCase("no.such.key", t.Text, "the key, in the capitals the block font has");
        }

        [Test]
        public void DestroyedComponentsLeaveTheRegistry()
        {
            StartTable(null, Language("English"));
            SpriteText t = NewText(Vector3.zero);
            t.gameObject.AddComponent<LocalizedText>().textKey = "label";
            t.gameObject.AddComponent<LocalizedLabel>().key = "label";
            Frames(1);
            Assert.AreEqual(2, TextTable.RegisteredCount);
            Object.DestroyImmediate(t.gameObject);
            Assert.AreEqual(0, TextTable.RegisteredCount);

            // A text set up directly on an object that never became active, whose teardown never
            // runs: the next re-application drops it.
            GameObject sleeping = new GameObject("sleeping");
            sleeping.SetActive(false);
            LocalizedText early = sleeping.AddComponent<LocalizedText>();
            early.Init();
            Assert.AreEqual(1, TextTable.RegisteredCount);
            Object.DestroyImmediate(sleeping);
            TextTable.ReapplyAll();
            Assert.AreEqual(0, TextTable.RegisteredCount);
        }
    }
}
