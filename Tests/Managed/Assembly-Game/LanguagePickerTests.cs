using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The main menu's language picker over the stored language sheets, on frames of 1/15 s.
    [TestFixture]
    public class LanguagePickerTests : MenuFixture
    {
        GameObject container, frame, prefab;
        MenuButtonAnimator picker;

        [SetUp]
        public void MakePicker()
        {
            TextTableFixture.ListResources();
            TextTable.Reset();
            container = Make("picker container");
            frame = Make("flag frame");
            // Active, so that its copies wake with their flags; far from every view.
            prefab = Make("language button");
            prefab.transform.position = new Vector3(0f, -1000f, 0f);
            prefab.AddComponent<BoxCollider>();
            prefab.AddComponent<UIObjectButton>();
            Flags(prefab);
        }

        [TearDown]
        public void EmptyTable() { TextTable.Reset(); }

        void StartTable(params string[] languages)
        {
            TextTable.LoadConfig();
            TextEntry[] entries = new TextEntry[languages.Length];
            for (int i = 0; i < languages.Length; ++i)
                entries[i] = new TextEntry(languages[i], languages[i], i == 0);
            TextTable.SetDescriptors(entries);
            TextTable.Init(new StoredLanguage(languages.Length > 0 ? languages[0] : null));
        }

        void MakePickerObject()
        {
            GameObject go = Child(container, "picker", new Vector3(3f, 3f, 0f));
            go.SetActive(false);
            picker = go.AddComponent<MenuButtonAnimator>();
            picker.languageButtonPrefab = prefab;
            picker.currentFlag = Flags(Child(container, "current flag", Vector3.zero));
            picker.flagFrame = frame;
            go.SetActive(true);
            Frames(1);
        }

        [TestCase(0)]
        [TestCase(1)]
        public void WithOneLanguageOrNoneThePickerAndItsFrameAreDeactivated(int count)
        {
            StartTable(count == 1 ? new[] { "English" } : new string[0]);
            MakePickerObject();
            Assert.IsFalse(picker.gameObject.activeSelf);
            Assert.IsFalse(frame.activeSelf);
            Assert.IsNull(picker.languageButtons, "no button is made");
        }

        [Test]
        public void APickerLoadedFromSceneDataWithEmptyButtonListsMakesItsButtons()
        {
            StartTable("English", "French");
            GameObject go = Child(container, "picker", new Vector3(3f, 3f, 0f));
            go.SetActive(false);
            picker = go.AddComponent<MenuButtonAnimator>();
            picker.languageButtonPrefab = prefab;
            picker.currentFlag = Flags(Child(container, "current flag", Vector3.zero));
            picker.languageButtons = new UIObjectButton[0];
            picker.languageFlags = new StateSprite[0];
            go.SetActive(true);
            Frames(1);
            Assert.AreEqual(2, picker.languageButtons.Length);
            Assert.AreEqual(2, picker.languageFlags.Length);
            Assert.AreEqual("French", picker.languageButtons[1].name);
        }

        [Test]
        public void ThreeLanguagesGiveOneButtonEachStackedUnderTheCurrentFlag()
        {
            StartTable("English", "French", "Starry");
            MakePickerObject();
            Assert.AreEqual(Vector3.zero, picker.transform.localPosition);
            Assert.AreEqual(3, picker.languageButtons.Length);
            string[] names = { "English", "French", "Starry" };
            for (int i = 0; i < 3; ++i)
            {
                Assert.AreEqual(names[i], picker.languageButtons[i].name);
                Assert.AreSame(picker.languageFlags[i], picker.languageButtons[i].Data);
                Assert.AreEqual(Vector3.zero, picker.languageButtons[i].transform.localPosition);
            }
            Assert.AreEqual(0, picker.currentFlag.CurAnimIndex, "English's flag");
            Assert.AreEqual(1, picker.languageFlags[1].CurAnimIndex, "French's flag");
        }

        [Test]
        public void ExpandLinesTheOtherLanguagesUpBelowAndATapSelectsOneAndFoldsUp()
        {
            StartTable("English", "French", "Starry");
            MakePickerObject();
            ApplyCounter counter = new ApplyCounter();
            TextTable.Register(counter);
            POINTER_INFO tap = Pointer(PointerEventKind.Tap, null);
            picker.OnFlagTapped(ref tap);
            Assert.IsTrue(picker.expanded);
            Frames(4);
            Assert.AreEqual(0f, picker.languageButtons[0].transform.localPosition.y, 1e-4f, "the current language stays");
            Assert.AreEqual(-2f, picker.languageButtons[1].transform.localPosition.y, 1e-4f);
            Assert.AreEqual(-4f, picker.languageButtons[2].transform.localPosition.y, 1e-4f);
            Assert.AreEqual(1f, picker.languageFlags[2].Color.a, 1e-4f, "the flags fade in");

            Tap(picker.OnLanguageTapped, picker.languageButtons[1]);
            Assert.AreEqual("French", TextTable.CurrentLanguage);
            Assert.AreEqual(1, picker.currentFlag.CurAnimIndex);
            Assert.IsFalse(picker.expanded, "a choice always ends collapsed");
            Assert.Greater(counter.applied, 0, "the localised components are applied again");
            Frames(4);
            foreach (UIObjectButton b in picker.languageButtons)
                Assert.AreEqual(Vector3.zero, b.transform.localPosition, b.name);
            TextTable.Unregister(counter);
        }

        // The current flag drawn 16 × 16 at the origin (pixels 24..39 by 16..31) with the sprite
        // shader; each flag is one texel of the checker, English's red and French's green.
        [Test]
        public void ChoosingAnotherLanguageChangesTheFlagOnScreen()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            Color black = new Color(0f, 0f, 0f, 1f);
            made.Add(GraphicsProbe.NewOrthographicCamera(24f, ref black));
            Material material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            Texture checker = GraphicsProbe.NewCheckerTexture();
            material.mainTexture = checker;
            try
            {
                StartTable("English", "French", "Starry");
                MakePickerObject();
                GameObject shown = Child(container, "shown flag", Vector3.zero);
                shown.SetActive(false);
                StateSprite flag = Flags(shown);
                flag.states[0].frameRecords[0].texRect = new Rect(0f, 0f, 0.5f, 0.5f);
                flag.states[1].frameRecords[0].texRect = new Rect(0.5f, 0f, 0.5f, 0.5f);
                shown.SetActive(true);
                flag.SetSizeAndMaterial(16f, 16f, material);
                MenuButtonAnimator.SetFlag(TextTable.CurrentLanguage, flag);
                picker.currentFlag = flag;
                Frames(1);
                GraphicsProbe.RenderFrame();
                Color32 red = new Color32(255, 0, 0, 255), green = new Color32(0, 255, 0, 255);
                SpritePixelTests.AssertPixel(red, 32, 24);
                SpritePixelTests.AssertPixel(red, 25, 17);

                picker.Expand();
                Tap(picker.OnLanguageTapped, picker.languageButtons[1]);
                Frames(4);
                GraphicsProbe.RenderFrame();
                SpritePixelTests.AssertPixel(green, 32, 24);
                SpritePixelTests.AssertPixel(green, 38, 30);
            }
            finally
            {
                Object.DestroyImmediate(material);
                Object.DestroyImmediate(checker);
            }
        }

        [Test]
        public void ALanguageWithoutAFlagOfItsOwnIsChosenByItsButtonNotByTheFlagItShows()
        {
            StartTable("English", "French", "Starry");
            MakePickerObject();
            // The prefab's flag is French's: the button of a language outside the table keeps it.
            picker.languageFlags[2].PlayState(1);
            picker.Expand();
            Tap(picker.OnLanguageTapped, picker.languageButtons[2]);
            Assert.AreEqual("Starry", TextTable.CurrentLanguage);
            Assert.AreEqual(0, picker.currentFlag.CurAnimIndex, "the current flag keeps the last known one");
        }

        [Test]
        public void SlideInDropsTheContainerFromAboveAfterItsDelayAndSlideOutLiftsIt()
        {
            StartTable("English", "French");
            MakePickerObject();
            picker.SlideIn();
            Assert.AreEqual(new Vector3(-1f, 5f, 0f), container.transform.localPosition);
            Frames(12);
            Assert.AreEqual(5f, container.transform.localPosition.y, 1e-4f, "the slide waits 0.8 s");
            Frames(13);
            AssertNear(new Vector3(-1f, -1f, 0f), container.transform.localPosition, 1e-3f, "in");
            picker.SlideOut();
            Frames(13);
            AssertNear(new Vector3(-1f, 5f, 0f), container.transform.localPosition, 1e-3f, "out");
        }
    }
}
