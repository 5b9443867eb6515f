using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // The on-screen keyboard as the user works it, and key events queued to the GUI (registered
    // by the rendering runner with the shell's input probes).
    static class KeyboardProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Type(string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Done();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Cancel();

        // "text|keyboard type|autocorrection|secure|multiline" of the shown keyboard, "" when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Shown();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueKey(int keyCode, int modifiers, int character);

        // Hides the keyboard and removes the keyboard controller.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();
    }

    // Text fields on real frames: taps through the shell's touches open the on-screen keyboard,
    // the keyboard's text reaches the field in every repaint, Done hands it back as a change.
    [TestFixture]
    public class TextFieldTests
    {
        const float kFrame = 1f / 30f;
        const int Began = 0, Ended = 3;
        readonly List<Object> m_Made = new List<Object>();
        static readonly Rect FieldA = new Rect(2, 2, 60, 18);
        static readonly Rect FieldB = new Rect(2, 26, 60, 18);

        [SetUp]
        public void SetUp()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            ShellInputProbe.Start();
            RenderingProbe.SetScreenSize(64, 48);
            RenderingProbe.InstallGUIShaders();
            EngineProbe.RegisterScriptForType(typeof(GUIDrawer));
            m_Made.Add(RenderingProbe.BlackCamera("GUICamera"));
            ShellInputProbe.RunFrames(1, kFrame);
            GUIDrawer.Draw = null;
            GUIDrawer.Skin = null;
            GameObject gui = new GameObject("textfields");
            m_Made.Add(gui);
            gui.AddComponent<GUIDrawer>();
        }

        [TearDown]
        public void TearDown()
        {
            KeyboardProbe.Cancel();
            KeyboardProbe.Reset();
            GUIDrawer.Draw = null;
            foreach (Object made in m_Made)
                if (made != null)
                    Object.DestroyImmediate(made);
            m_Made.Clear();
            ShellInputProbe.RunFrames(1, kFrame);
            RenderingProbe.SetScreenSize(640, 960);
            ShellInputProbe.Start();
        }

        static void Frame() { ShellInputProbe.RunFrames(1, kFrame); }

        // The shell's point over the GUI pixel (x, y) of the 64 x 48 screen.
        static void Touch(int phase, float x, float y) { ShellInputProbe.Touch(0, phase, (x + 0.5f) * 5f, (y + 0.5f) * 10f, 1); }

        static void Tap(Rect r)
        {
            float x = r.x + r.width / 2f, y = r.y + r.height / 2f;
            Touch(Began, x, y);
            Frame();
            Touch(Ended, x, y);
            Frame();
        }

        // Keyboard focus as the last GUI pass saw it.
        static int s_Focus;

        static void Draw(Action fields)
        {
            GUIDrawer.Draw = () =>
            {
                fields();
                s_Focus = GUIUtility.keyboardControl;
            };
        }

        // White text in every state, so that focus and hover draw alike.
        internal static GUIStyle TextStyle()
        {
            GUIStyle style = new GUIStyle();
            foreach (GUIStyleState state in new[] { style.normal, style.hover, style.active, style.focused,
                style.onNormal, style.onHover, style.onActive, style.onFocused })
                state.textColor = Color.white;
            style.padding = new RectOffset(2, 2, 2, 2);
            return style;
        }

        static TextEditor FocusedEditor()
        {
            return (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), s_Focus);
        }

        static int HotTextField()
        {
            return (int)typeof(GUI).GetField("hotTextField", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
        }

        // Runs one field per frame and records what each repaint pass returned.
        sealed class FieldRun
        {
            public readonly List<string> repaints = new List<string>();
            public readonly List<bool> changes = new List<bool>();
            public string last;
            public int id = -1;

            public void Record(string value)
            {
                last = value;
                if (Event.current.type == EventType.Repaint)
                {
                    repaints.Add(value);
                    changes.Add(GUI.changed);
                }
            }
        }

        [Test]
        public void ATapOpensTheKeyboardWithTheFieldsTextAndFlags()
        {
            GUIStyle style = TextStyle();
            // text | keyboard type | autocorrection | secure | multiline; the four-argument string
            // forms have always opened the other kind of keyboard.
            var cases = new[]
            {
                new { name = "TextField", draw = (Action)(() => GUI.TextField(FieldA, "one")), shown = "one|0|1|0|0" },
                new { name = "TextField max", draw = (Action)(() => GUI.TextField(FieldA, "one", 2)), shown = "on|0|1|0|0" },
                new { name = "TextField style", draw = (Action)(() => GUI.TextField(FieldA, "one", style)), shown = "one|0|1|0|0" },
                new { name = "TextField max style", draw = (Action)(() => GUI.TextField(FieldA, "one", 9, style)), shown = "one|0|1|0|1" },
                new { name = "TextField content", draw = (Action)(() => GUI.TextField(FieldA, new GUIContent("one"), 9, style)), shown = "one|0|1|0|0" },
                new { name = "TextArea", draw = (Action)(() => GUI.TextArea(FieldA, "two")), shown = "two|0|1|0|1" },
                new { name = "TextArea max", draw = (Action)(() => GUI.TextArea(FieldA, "two", 9)), shown = "two|0|1|0|1" },
                new { name = "TextArea style", draw = (Action)(() => GUI.TextArea(FieldA, "two", style)), shown = "two|0|1|0|1" },
                new { name = "TextArea max style", draw = (Action)(() => GUI.TextArea(FieldA, "two", 9, style)), shown = "two|0|1|0|0" },
                new { name = "PasswordField", draw = (Action)(() => GUI.PasswordField(FieldA, "pw", '*')), shown = "pw|0|1|1|0" },
                new { name = "PasswordField max style", draw = (Action)(() => GUI.PasswordField(FieldA, "pw", '*', 9, style)), shown = "pw|0|1|1|0" },
            };
            foreach (var c in cases)
            {
                Draw(c.draw);
                Frame();
                Assert.AreEqual("", KeyboardProbe.Shown(), c.name + " before the tap");
                Tap(FieldA);
                Assert.AreEqual(c.shown, KeyboardProbe.Shown(), c.name);
                Assert.IsTrue(KeyboardProbe.Cancel(), c.name);
                Frame();
            }
        }

        [Test]
        public void TypedTextReachesTheFieldAndDoneChangesItOnce()
        {
            FieldRun run = new FieldRun();
            string text = "hi";
            Draw(() =>
            {
                text = GUI.TextField(FieldA, text, 6, TextStyle());
                run.Record(text);
            });
            Frame();
            Tap(FieldA);
            run.repaints.Clear();
            run.changes.Clear();
            Assert.IsTrue(KeyboardProbe.Type("abc"));
            Frame();
            Assert.IsTrue(KeyboardProbe.Type("defg"));
            Frame();
            Assert.AreEqual(new[] { "hiabc", "hiabcd" }, run.repaints.ToArray(), "typed text, cut to six characters");
            Assert.AreEqual(new[] { false, false }, run.changes.ToArray());
            Assert.IsTrue(KeyboardProbe.Done());
            Frame();
            Frame();
            Assert.AreEqual(new[] { false, false, true, false }, run.changes.ToArray(), "changed once, at Done");
            Assert.AreEqual("hiabcd", text);
            // The field forgot its keyboard: later keyboard text does not reach it.
            Assert.IsNull(FocusedEditor().keyboardOnScreen);
            Assert.AreEqual("", KeyboardProbe.Shown());
        }

        [Test]
        public void CancelGivesBackTheOpeningText()
        {
            string text = "keep";
            bool changed = false;
            GUIDrawer.Draw = () =>
            {
                text = GUI.TextField(FieldA, text, TextStyle());
                if (Event.current.type == EventType.Repaint)
                    changed |= GUI.changed;
            };
            Frame();
            Tap(FieldA);
            KeyboardProbe.Type(" lost");
            Frame();
            Assert.AreEqual("keep lost", text);
            Assert.IsTrue(KeyboardProbe.Cancel());
            Frame();
            Assert.AreEqual("keep", text);
            Assert.IsTrue(changed);
        }

        [Test]
        public void MaxLengthCutsInEveryPassBeforeAnyTouch()
        {
            var seen = new List<string>();
            GUIDrawer.Draw = () =>
            {
                seen.Add(GUI.TextField(FieldA, "abcdefgh", 5));
                seen.Add(GUI.TextField(FieldB, "abcdefgh", 0));
                seen.Add(GUI.TextArea(FieldB, null, -1));
            };
            Frame();
            Assert.That(seen.Count, Is.GreaterThanOrEqualTo(6));
            for (int i = 0; i < seen.Count; i += 3)
            {
                Assert.AreEqual("abcde", seen[i]);
                Assert.AreEqual("", seen[i + 1]);
                Assert.AreEqual("", seen[i + 2]);
            }
        }

        [Test]
        public void APasswordFieldReturnsTheOldPasswordUntilDone()
        {
            FieldRun run = new FieldRun();
            string password = "secret";
            bool changedBefore = false;
            bool changedAfter = false;
            Draw(() =>
            {
                GUI.changed = changedBefore;
                password = GUI.PasswordField(FieldA, password, '*', TextStyle());
                changedAfter = GUI.changed;
                run.Record(password);
            });
            Frame();
            Tap(FieldA);
            Assert.AreEqual("secret|0|1|1|0", KeyboardProbe.Shown());
            KeyboardProbe.Type("X");
            Frame();
            Assert.AreEqual("secret", run.last);
            Assert.IsFalse(changedAfter);
            KeyboardProbe.Done();
            Frame();
            Assert.AreEqual("secretX", password);
            Assert.Contains(true, run.changes);
            // A change made before the field stays.
            changedBefore = true;
            Frame();
            Assert.IsTrue(changedAfter);
            Assert.IsTrue(FocusedEditor().isPasswordField);
        }

        // Pixels of the field's rect, GUI coordinates.
        static Color32[] Capture(Rect r)
        {
            var pixels = new List<Color32>();
            for (int y = (int)r.y; y < (int)r.yMax; y++)
                for (int x = (int)r.x; x < (int)r.xMax; x++)
                    pixels.Add(RenderingProbe.Pixel(x, 47 - y));
            return pixels.ToArray();
        }

        static int Differences(Color32[] a, Color32[] b)
        {
            int count = 0;
            for (int i = 0; i < a.Length; i++)
                if (!RenderingProbe.Near(a[i], b[i].r, b[i].g, b[i].b))
                    count++;
            return count;
        }

        static int Lit(Color32[] pixels)
        {
            int count = 0;
            foreach (Color32 c in pixels)
                if (c.r > 128)
                    count++;
            return count;
        }

        [Test]
        public void APasswordIsDrawnAsMaskGlyphsOnly()
        {
            GUIStyle style = TextStyle();
            GUIDrawer.Draw = () => GUI.PasswordField(FieldA, "wimp", '#', style);
            Frame();
            Color32[] password = Capture(FieldA);
            GUIDrawer.Draw = () => GUI.TextField(FieldA, "####", style);
            Frame();
            Color32[] mask = Capture(FieldA);
            GUIDrawer.Draw = () => GUI.TextField(FieldA, "wimp", style);
            Frame();
            Color32[] clear = Capture(FieldA);
            Assert.Greater(Lit(mask), 10, "the mask text draws glyphs");
            Assert.AreEqual(0, Differences(password, mask), "the password field shows the mask text");
            Assert.Greater(Differences(password, clear), 10, "and not the password");

            // While the keyboard is open the typed password is masked too.
            GUIDrawer.Draw = () => GUI.PasswordField(FieldA, "", '#', style);
            Frame();
            Tap(FieldA);
            KeyboardProbe.Type("wimp");
            Frame();
            Assert.AreEqual(0, Differences(Capture(FieldA), mask));
        }

        [Test]
        public void PressingAnotherFieldDropsTheFirstOnesKeyboard()
        {
            string a = "first", b = "second";
            Draw(() =>
            {
                a = GUI.TextField(FieldA, a, TextStyle());
                b = GUI.TextField(FieldB, b, TextStyle());
            });
            Frame();
            Tap(FieldA);
            int idA = s_Focus;
            TextEditor editorA = (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), idA);
            Assert.IsNotNull(editorA.keyboardOnScreen);
            Assert.AreEqual(idA, HotTextField());
            Tap(FieldB);
            int idB = s_Focus;
            Assert.AreNotEqual(idA, idB);
            Assert.IsNull(editorA.keyboardOnScreen);
            Assert.AreEqual(idB, HotTextField());
            Assert.AreEqual("second|0|1|0|0", KeyboardProbe.Shown());
            // The dropped keyboard is gone for good: collecting it leaves B's keyboard on screen.
            GC.Collect();
            GC.WaitForPendingFinalizers();
            Frame();
            Assert.AreEqual("second|0|1|0|0", KeyboardProbe.Shown());
            KeyboardProbe.Type("!");
            Frame();
            Assert.AreEqual("first", a);
            Assert.AreEqual("second!", b);
            // A press outside every field changes nothing.
            Touch(Began, 1, 47);
            Frame();
            Touch(Ended, 1, 47);
            Frame();
            Assert.AreEqual(idB, HotTextField());
            Assert.AreEqual("second!|0|1|0|0", KeyboardProbe.Shown());
        }

        [Test]
        public void TextShorterThanTheCursorDrawsAndEditsWithoutAnException()
        {
            string text = "a long opening text";
            Draw(() => { text = GUI.TextArea(FieldA, text, TextStyle()); });
            Frame();
            Tap(FieldA);
            KeyboardProbe.Done();
            Frame();
            TextEditor editor = FocusedEditor();
            editor.pos = editor.selectPos = 19;
            // The text is replaced by a shorter one under the editor's cursor.
            text = "x";
            bool drawn = false;
            Draw(() =>
            {
                text = GUI.TextArea(FieldA, text, TextStyle());
                if (Event.current.type == EventType.Repaint)
                {
                    editor.pos = 40;
                    editor.selectPos = -3;
                    editor.DrawCursor("x");
                    drawn = true;
                }
            });
            using (LogRecorder log = new LogRecorder())
            {
                Frame();
                Assert.AreEqual(0, log.Entries.FindAll(e => e.type == LogType.Exception).Count);
            }
            Assert.IsTrue(drawn);
            Assert.AreEqual("x", text);
            Assert.That(editor.pos, Is.InRange(0, 1));
            Assert.That(editor.selectPos, Is.InRange(0, 1));
        }
    }
}
