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
