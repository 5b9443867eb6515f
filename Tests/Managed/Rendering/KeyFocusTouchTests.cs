using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // The router's keyboard focus through the shell: a kit text field F (left) and a push button B
    // (right) under a router reading touches; a tap on F opens the on-screen keyboard stand-in,
    // whose text the test types, finishes or cancels.
    [TestFixture]
    public class KeyFocusTouchTests : ShellTouchFixture
    {
        static readonly Vector3 AtF = new Vector3(-150, 0, 0), AtB = new Vector3(150, 0, 0);
        static readonly Vector3 Nowhere = new Vector3(0, -300, 0);

        UIManager router;
        UITextField field;
        UIPushButton button;
        int commits, changes, lost;

        // Started now: the first frame of a test's scene may come before the engine starts them.
        T Control<T>(string name, Vector3 at) where T : UISpriteControl
        {
            GameObject go = Keep(new GameObject(name));
            go.SetActive(false);
            go.transform.position = at;
            T control = go.AddComponent<T>();
            control.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            control.width = 100;
            control.height = 60;
            go.SetActive(true);
            control.Start();
            return control;
        }

        [SetUp]
        public void MakeScene()
        {
            StartScene(480f);
            KeyboardProbe.Reset();
            field = Control<UITextField>("F", AtF);
            button = Control<UIPushButton>("B", AtB);
            commits = changes = lost = 0;
            field.AddCommitDelegate(c => ++commits);
            field.AddChangeHandler(c => ++changes);
            GameObject go = Keep(new GameObject("router"));
            go.SetActive(false);
            router = go.AddComponent<UIManager>();
            router.pointerMode = UIManager.PointerMode.Touch;
            router.logNonControlHits = false;
            go.SetActive(true);
            Step(1);
        }

        [TearDown]
        public void Clear()
        {
            router.SetFocus(null);
            // A collected keyboard object hides whatever keyboard is up when its release runs: the
            // test's keyboards are released here, not in a later test.
            System.GC.Collect();
            System.GC.WaitForPendingFinalizers();
            EndScene();
            KeyboardProbe.Reset();
        }

        void Tap(Vector3 at)
        {
            FingerAt(0, Began, at);
            Step(1);
            FingerAt(0, Ended, at);
            Step(1);
        }

        void Type(string text)
        {
            Assert.IsTrue(KeyboardProbe.Type(text), "typed into a shown keyboard");
            Step(1);
        }

        [Test]
        public void APressOpensTheKeyboardWithTheFieldsSettings()
        {
            field.Text = "ab";
            field.keyboardType = 7;
            field.password = true;
            Tap(AtF);
            Assert.AreSame(field, router.Focus);
            Assert.IsTrue(field.Focused);
            string[] shown = KeyboardProbe.Shown().Split('|');
            Assert.AreEqual(5, shown.Length, KeyboardProbe.Shown());
            Assert.AreEqual("ab", shown[0]);
            Assert.AreEqual("7", shown[1]);
            Assert.AreEqual("1", shown[3], "a password field's keyboard is secure");
            Assert.AreEqual("0", shown[4]);
        }

        [Test]
        public void TypedTextReachesTheFieldWithTheInsertionAfterIt()
        {
            Tap(AtF);
            Type("abc");
            Assert.AreEqual("abc", field.Text);
            Assert.AreEqual(3, field.insertion);
            Assert.AreEqual(3, router.InsertionPoint);
            Assert.AreEqual(0, commits);
        }

        // However editing ends - Enter, Done or Cancel, committing on blur or not - the field
        // commits exactly once, the focus goes and the keyboard closes.
        [TestCase("enter", false)]
        [TestCase("enter", true)]
        [TestCase("done", false)]
        [TestCase("done", true)]
        [TestCase("cancel", false)]
        [TestCase("cancel", true)]
        public void OneEndOfEditingCommitsOnce(string end, bool commitOnBlur)
        {
            field.commitOnBlur = commitOnBlur;
            Tap(AtF);
            Type("ab");
            if (end == "enter")
                Type("\n");
            else
            {
                Assert.IsTrue(end == "done" ? KeyboardProbe.Done() : KeyboardProbe.Cancel());
                Step(1);
            }
            Step(1);
            Assert.AreEqual(1, commits);
            Assert.AreEqual(end == "cancel" ? "" : "ab", field.Text, "Enter keeps the text it had; a cancelled keyboard hands back none");
            Assert.IsNull(router.Focus);
            Assert.IsFalse(field.Focused);
            Assert.AreEqual("", KeyboardProbe.Shown());
        }

        [Test]
        public void TheLimitRefusesTheFourthCharacter()
        {
            field.maxLength = 3;
            Tap(AtF);
            Type("abc");
            changes = 0;
            Type("d");
            Assert.AreEqual("abc", field.Text);
            Assert.AreEqual(3, field.insertion);
            Assert.IsTrue(field.LimitReached());
            Assert.AreEqual(1, changes);
            Step(2);
            Assert.AreEqual(1, changes, "the refused text is not offered again");
        }

        [Test]
        public void AnAcceptedKeystrokeNotifiesTwice()
        {
            Tap(AtF);
            changes = 0;
            Type("a");
            Assert.AreEqual(2, changes);
        }

        [Test]
        public void ARefusingFieldHearsThePressButNeverOpensTheKeyboard()
        {
            field.refuseFocus = true;
            List<PointerEventKind> heard = new List<PointerEventKind>();
            int focusCalls = 0;
            field.AddInputHandler((ref POINTER_INFO p) => heard.Add((PointerEventKind)p.kind));
            field.AddFocusDelegate(f => ++focusCalls);
            Tap(AtF);
            CollectionAssert.Contains(heard, PointerEventKind.Press);
            Assert.AreEqual(1, focusCalls);
            Assert.IsNull(router.Focus);
            Assert.AreEqual("", KeyboardProbe.Shown());
        }

        [Test]
        public void PressingAButtonTakesTheFocusAwayWithoutACommit()
        {
            Tap(AtF);
            Type("ab");
            Tap(AtB);
            Assert.IsNull(router.Focus);
            Assert.IsFalse(field.Focused);
            Assert.AreEqual(0, commits);
            Assert.AreEqual("", KeyboardProbe.Shown());
            Assert.AreEqual("ab", field.Text);
        }

        [Test]
        public void APressOnNothingClearsTheFocus()
        {
            Tap(AtF);
            Tap(Nowhere);
            Assert.IsNull(router.Focus);
            Assert.AreEqual("", KeyboardProbe.Shown());
        }
    }
}
