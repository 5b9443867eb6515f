using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The router's text comparison and the text field's own rules, on started fields with the test
    // font: what a keyboard text does to the field's text, insertion point, limit flag, change
    // handlers and commits, and how the caret keeps inside the text area by moving the label.
    [TestFixture]
    public class TextEntryTests : HeadlessCameraFixture
    {
        Material material;
        UIManager router;
        int changes;
        int commits;

        [SetUp]
        public void MakeRouter()
        {
            EngineProbe.RunFrames(1, 0.01f);
            material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            GameObject go = new GameObject("router");
            made.Add(go);
            router = go.AddComponent<UIManager>();
            router.labelFont = BitmapFontTests.StoredDefinition();
            router.labelFontMaterial = material;
            router.cameras[0].camera = cam;
            changes = 0;
            commits = 0;
        }

        [TearDown]
        public void DestroyMaterial()
        {
            router.SetFocus(null);
            Object.DestroyImmediate(material);
        }

        UITextField Field(float w, float h, bool multiline = false, bool caretOnDevice = false)
        {
            GameObject go = new GameObject("field");
            made.Add(go);
            go.SetActive(false);
            UITextField f = go.AddComponent<UITextField>();
            f.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            f.width = w;
            f.height = h;
            f.multiline = multiline;
            f.caretOnDevice = caretOnDevice;
            f.caretExtent = new Vector2(0.1f, 0.5f);
            go.SetActive(true);
            f.Start();
            f.AddChangeHandler(c => ++changes);
            f.AddCommitDelegate(c => ++commits);
            return f;
        }

        [TestCase(null, "ab", 0)]
        [TestCase("ab", null, 0)]
        [TestCase("abc", "aXc", 2)]    // the middle character replaced
        [TestCase("abc", "abXc", 3)]   // one inserted in the middle
        [TestCase("abc", "ab", 2)]     // the last one deleted
        [TestCase("abc", "abc", 3)]
        [TestCase("", "ab", 2)]
        [TestCase("xbc", "abc", 1)]
        public void FirstDifferenceIsJustAfterTheFirstChangedCharacter(string a, string b, int expected)
        {
            Assert.AreEqual(expected, UIManager.FirstDifference(a, b));
        }

        [Test]
        public void AnAcceptedChangeStoresTextAndInsertionAndNotifiesTwice()
        {
            UITextField f = Field(10, 2);
            f.Text = "AB";
            changes = 0;
            int at = 2;
            Assert.AreEqual("ACB", f.ApplyKeyboardText("ACB", ref at));
            Assert.AreEqual(2, f.insertion);
            Assert.AreEqual(2, changes);
            Assert.IsFalse(f.LimitReached());
        }

        [Test]
        public void AChangeOverTheLimitIsRefusedWholeWithOneNotification()
        {
            UITextField f = Field(10, 2);
            f.maxLength = 3;
            f.Text = "ABC";
            changes = 0;
            int at = 4;
            Assert.AreEqual("ABC", f.ApplyKeyboardText("ABCA", ref at));
            Assert.AreEqual(3, f.insertion);
            Assert.IsTrue(f.LimitReached());
            Assert.AreEqual(1, changes);
        }

        [Test]
        public void TextFromCodeIsNotCutButMarksTheLimit()
        {
            UITextField f = Field(10, 2);
            f.maxLength = 3;
            f.Text = "ABCAB";
            Assert.AreEqual("ABCAB", f.Text);
            Assert.IsTrue(f.LimitReached());
            f.Text = "AB";
            Assert.IsFalse(f.LimitReached());
        }

        [Test]
        public void TheInsertionFollowsTheEndOnlyWhenItWasThere()
        {
            UITextField f = Field(10, 2);
            f.Text = "ABC";
            Assert.AreEqual(3, f.insertion, "at the end after start-up");
            f.Text = "ABCAB";
            Assert.AreEqual(5, f.insertion);
            f.insertion = 1;
            f.Text = "CC";
            Assert.AreEqual(1, f.insertion, "kept in the middle");
        }

        [Test]
        public void AValidatorAnsweringEmptyClearsTheField()
        {
            UITextField f = Field(10, 2);
            f.Text = "AB";
            List<string> seen = new List<string>();
            f.SetValidator((UITextField field, string text, ref int at) => { seen.Add(text); at = 0; return ""; });
            int insertion = 3;
            Assert.AreEqual("", f.ApplyKeyboardText("ABC", ref insertion));
            Assert.AreEqual(new[] { "ABC" }, seen.ToArray());
            Assert.AreEqual(0, f.insertion);
        }

        // A line break on a single-line field ends editing: the focus goes, the old text stays,
        // and the field commits once, from here or from its loss of focus.
        [TestCase("AB\n", false)]
        [TestCase("AB\r", false)]
        [TestCase("AB\n", true)]
        public void EnterOnASingleLineFieldDropsTheFocusAndCommitsOnce(string typed, bool commitOnBlur)
        {
            UITextField f = Field(10, 2);
            f.commitOnBlur = commitOnBlur;
            f.Text = "AB";
            router.SetFocus(f);
            Assert.AreSame(f, router.Focus);
            Assert.IsTrue(f.Focused);
            int at = 3;
            Assert.AreEqual("AB", f.ApplyKeyboardText(typed, ref at));
            Assert.IsNull(router.Focus);
            Assert.IsFalse(f.Focused);
            Assert.AreEqual(1, commits);
        }

        [Test]
        public void AMultiLineFieldKeepsItsLineBreaks()
        {
            UITextField f = Field(10, 4, true);
            router.SetFocus(f);
            int at = 3;
            Assert.AreEqual("A\nB", f.ApplyKeyboardText("A\nB", ref at));
            Assert.AreSame(f, router.Focus);
            Assert.AreEqual(0, commits);
        }

        [TestCase(false, false)]
        [TestCase(true, false)]
        [TestCase(false, true)]
        public void TheFocusIsTakenOnlyByAnEnabledFieldThatDoesNotRefuseIt(bool refuse, bool disabled)
        {
            UITextField f = Field(10, 2);
            f.refuseFocus = refuse;
            f.controlEnabled = !disabled;
            router.SetFocus(f);
            bool takes = !refuse && !disabled;
            Assert.AreEqual(takes, router.Focus == (IUIObject)f);
            Assert.AreEqual(takes, f.Focused);
        }

        [Test]
        public void KeyboardSettingsComeFromTheField()
        {
            UITextField f = Field(10, 2);
            f.keyboardType = 7;
            f.password = true;
            f.autoCorrect = true;
            f.hideInput = true;
            f.Text = "AB";
            KEYBOARD_INFO info = new KEYBOARD_INFO();
            Assert.AreEqual("AB", f.GetInputInfo(ref info));
            Assert.AreEqual(7, info.keyboardType);
            Assert.IsTrue(info.secure);
            Assert.IsTrue(info.autoCorrect);
            Assert.IsTrue(info.hideInput);
            Assert.IsFalse(info.multiline);
            Assert.AreEqual(2, info.insertion);
        }

        [Test]
        public void TheCaretIsMadeOnTheDeviceOnlyWhenAskedFor()
        {
            bool device = Application.platform == 8 || Application.platform == 11;
            Assert.AreEqual(!device, Field(10, 2).caret != null);
            UITextField withCaret = Field(10, 2, false, true);
            Assert.IsNotNull(withCaret.caret);
            Assert.IsTrue(withCaret.caret.IsHidden, "hidden until the field has the focus");
            router.SetFocus(withCaret);
            Assert.IsFalse(withCaret.caret.IsHidden);
            router.SetFocus(null);
            Assert.IsTrue(withCaret.caret.IsHidden);
        }

        // A single line wider than the area moves left so that the caret comes back to the centre,
        // and back to where it started (never further) when the caret goes to the start.
        [Test]
        public void ASingleLineScrollsLeftAndBackNeverPastItsOrigin()
        {
            UITextField f = Field(3, 1, false, true);
            float origin = f.textOrigin.x;
            string text = "";
            float lowest = origin;
            for (int i = 0; i < 12; ++i)
            {
                text += "B";
                int at = text.Length;
                f.ApplyKeyboardText(text, ref at);
                float x = f.label.transform.localPosition.x;
                Assert.LessOrEqual(x, origin + 1e-4f);
                lowest = Mathf.Min(lowest, x);
                Assert.LessOrEqual(f.CaretLocalPosition.x, f.clipRight + 1e-4f, "the caret stays in the area");
            }
            Assert.Less(lowest, origin - 1f, "the text moved left");
            for (int i = 0; i < 12; ++i)
            {
                f.insertion = 0;
                f.PlaceCaret(true);
                Assert.LessOrEqual(f.label.transform.localPosition.x, origin + 1e-4f);
            }
            Assert.AreEqual(origin, f.label.transform.localPosition.x, 1e-4f);
        }

        [Test]
        public void AMultiLineTextMovesUpOneLineForANewLineBelowTheArea()
        {
            UITextField probe = Field(10, 2);
            float line = probe.label.LineSpan * probe.label.transform.localScale.y;
            Assert.Greater(line, 0f);
            // The text starts at the centre: room for the first line, not for a second.
            UITextField f = Field(10 * line, 2.5f * line, true, true);
            int at = 1;
            f.ApplyKeyboardText("A", ref at);
            float y0 = f.label.transform.localPosition.y;
            at = 3;
            f.ApplyKeyboardText("A\nB", ref at);
            Assert.AreEqual(y0 + line, f.label.transform.localPosition.y, 1e-4f);
            Assert.GreaterOrEqual(f.CaretLocalPosition.y, f.clipBottom - 1e-4f);
        }

        // Centred text wraps at twice the nearer edge's distance from the text origin.
        [TestCase(0, 0f)]
        [TestCase(1, 1f)]
        [TestCase(2, 0f)]
        public void TheWrappingWidthFollowsTheLabelsAnchorColumn(int anchor, float originX)
        {
            UITextField f = Field(10, 4, true);
            f.textOrigin = new Vector3(originX, 0f, 0f);
            f.label.anchor = (SpriteText.Anchor)anchor;
            f.SetMargins(new Vector2(1f, 0.5f));
            Assert.AreEqual(-4f, f.clipLeft, 1e-5f);
            Assert.AreEqual(4f, f.clipRight, 1e-5f);
            float[] expected = { 4f - originX, 2f * Mathf.Min(4f - originX, originX + 4f), originX + 4f };
            Assert.AreEqual(expected[anchor] / f.label.transform.localScale.x, f.label.maxWidth, 1e-4f);
        }
    }
}
