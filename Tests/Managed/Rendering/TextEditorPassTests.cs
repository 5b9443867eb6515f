using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // The text editor inside real GUI passes, measuring with the built-in font: moves by lines on
    // screen, selection with the mouse, scrolling in DrawCursor, and key events queued to the GUI.
    [TestFixture]
    public class TextEditorPassTests
    {
        const float kFrame = 1f / 30f;
        readonly List<Object> m_Made = new List<Object>();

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
            GameObject gui = new GameObject("editor");
            m_Made.Add(gui);
            gui.AddComponent<GUIDrawer>();
        }

        [TearDown]
        public void TearDown()
        {
            GUIDrawer.Draw = null;
            foreach (Object made in m_Made)
                if (made != null)
                    Object.DestroyImmediate(made);
            m_Made.Clear();
            ShellInputProbe.RunFrames(1, kFrame);
            RenderingProbe.SetScreenSize(640, 960);
            ShellInputProbe.Start();
        }

        // Runs body once, inside the repaint pass of the next frame.
        static void InRepaint(Action body)
        {
            Exception failure = null;
            bool ran = false;
            GUIDrawer.Draw = () =>
            {
                if (ran || Event.current.type != EventType.Repaint)
                    return;
                ran = true;
                try { body(); }
                catch (Exception e) { failure = e; }
            };
            ShellInputProbe.RunFrames(1, kFrame);
            GUIDrawer.Draw = null;
            Assert.IsTrue(ran, "no repaint pass ran");
            if (failure != null)
                throw new Exception("in the repaint pass: " + failure.Message, failure);
        }

        static TextEditor Editor(string text, int pos, int selectPos, Rect position)
        {
            TextEditor e = new TextEditor();
            e.content.text = text;
            e.pos = pos;
            e.selectPos = selectPos;
            e.position = position;
            e.style = TextFieldTests.TextStyle();
            e.multiline = true;
            // An ID no control has, so that focus tracking leaves the cases alone.
            e.controlID = -77;
            return e;
        }

        static readonly Rect Area = new Rect(0, 0, 60, 40);

        // Where the editor puts the point of a text index, as a mouse position inside the field.
        static Vector2 PointOf(TextEditor e, int index)
        {
            Vector2 p = e.style.GetCursorPixelPosition(e.position, e.content, index);
            return new Vector2(p.x + 0.5f, p.y + e.style.lineHeight / 2f);
        }

        [Test]
        public void LinesOnScreenMoveTheCursor()
        {
            InRepaint(() =>
            {
                TextEditor e = Editor("ab\ncd", 1, 1, Area);
                e.MoveDown();
                Assert.AreEqual(4, e.pos, "down keeps the column");
                Assert.AreEqual(4, e.selectPos);
                e.MoveUp();
                Assert.AreEqual(1, e.pos, "up returns");
                e.pos = e.selectPos = 4;
                e.MoveGraphicalLineStart();
                Assert.AreEqual(3, e.pos);
                e.MoveGraphicalLineEnd();
                Assert.AreEqual(5, e.pos);
                e.pos = e.selectPos = 1;
                e.SelectDown();
                Assert.AreEqual(4, e.pos);
                Assert.AreEqual(1, e.selectPos, "the anchor stays");
                e.SelectUp();
                Assert.AreEqual(1, e.pos);
                e.pos = 4;
                e.selectPos = 1;
                e.ExpandSelectGraphicalLineEnd();
                Assert.AreEqual(5, e.pos);
                e.SelectGraphicalLineStart();
                Assert.AreEqual(3, e.pos);
                // A selection from 2 to 5: up starts from 5, down from 2.
                TextEditor up = Editor("ab\ncd", 2, 5, Area);
                up.MoveUp();
                Assert.AreEqual(2, up.pos);
                TextEditor down = Editor("ab\ncd", 5, 2, Area);
                down.MoveDown();
                Assert.AreEqual(5, down.pos);
            });
        }

        // What each of the 37 key descriptions does, in table order.
        static readonly string[] KeyOperations =
        {
            "MoveLeft", "MoveRight", "MoveUp", "MoveDown", "SelectLeft", "SelectRight", "SelectUp", "SelectDown",
            "Delete", "Backspace", "Backspace", "MoveGraphicalLineStart", "MoveGraphicalLineEnd",
            "MoveWordLeft", "MoveWordRight", "MoveParagraphBackward", "MoveParagraphForward",
            "MoveToEndOfPreviousWord", "MoveToStartOfNextWord", "MoveParagraphBackward", "MoveParagraphForward",
            "SelectToEndOfPreviousWord", "SelectToStartOfNextWord", "SelectParagraphBackward", "SelectParagraphForward",
            "SelectGraphicalLineStart", "SelectGraphicalLineEnd", "DeleteWordForward", "DeleteWordBack", "DeleteLineBack",
            "SelectAll", "Cut", "Copy", "Paste", "Cut", "Copy", "Paste"
        };

        [Test]
        public void EachKeyRunsItsOperation()
        {
            string saved = null;
            InRepaint(() =>
            {
                saved = GUIUtility.systemCopyBuffer;
                string[] keys = GUINames.TextEditKeys;
                Assert.AreEqual(KeyOperations.Length, keys.Length);
                for (int i = 0; i < keys.Length; i++)
                    foreach (int[] start in new[] { new[] { 7, 7 }, new[] { 9, 2 }, new[] { 13, 13 } })
                    {
                        GUIUtility.systemCopyBuffer = "clip";
                        TextEditor expected = Editor("ab cd\nef gh\nij", start[0], start[1], Area);
                        typeof(TextEditor).GetMethod(KeyOperations[i], Type.EmptyTypes).Invoke(expected, null);
                        string buffer = GUIUtility.systemCopyBuffer;
                        GUIUtility.systemCopyBuffer = "clip";
                        TextEditor keyed = Editor("ab cd\nef gh\nij", start[0], start[1], Area);
                        Assert.IsTrue(keyed.HandleKeyEvent(Event.KeyboardEvent(keys[i])), keys[i]);
                        string label = keys[i] + " from " + start[0] + "," + start[1];
                        Assert.AreEqual(expected.content.text, keyed.content.text, label);
                        Assert.AreEqual(expected.pos, keyed.pos, label);
                        Assert.AreEqual(expected.selectPos, keyed.selectPos, label);
                        Assert.AreEqual(buffer, GUIUtility.systemCopyBuffer, label);
                    }
                // The moves by lines on screen do move.
                foreach (string key in new[] { "up", "down", "home", "end" })
                {
                    TextEditor moved = Editor("ab cd\nef gh\nij", 7, 7, Area);
                    moved.HandleKeyEvent(Event.KeyboardEvent(key));
                    Assert.AreNotEqual(7, moved.pos, key);
                }
                TextEditor right = Editor("abc", 3, 3, Area);
                right.MoveRight();
                Assert.AreEqual(3, right.pos);
                Assert.AreEqual(3, right.selectPos);
            });
            GUIUtility.systemCopyBuffer = saved;
        }

        [Test]
        public void ClicksShiftClicksAndDrags()
        {
            InRepaint(() =>
            {
                TextEditor e = Editor("hello big world", 0, 0, new Rect(0, 0, 200, 20));
                e.MoveCursorToPosition(PointOf(e, 7));
                Assert.AreEqual(7, e.pos);
                Assert.AreEqual(7, e.selectPos);
                Event.current.shift = true;
                try { e.MoveCursorToPosition(PointOf(e, 12)); }
                finally { Event.current.shift = false; }
                Assert.AreEqual(7, e.pos, "shift keeps the cursor");
                Assert.AreEqual(12, e.selectPos);
                Assert.IsTrue(e.IsOverSelection(PointOf(e, 10)));
                Assert.IsFalse(e.IsOverSelection(PointOf(e, 3)));

                // A word drag from the middle of "big" back over the space.
                e.pos = e.selectPos = 7;
                e.MouseDragSelectsWholeWords(true);
                e.DblClickSnap(TextEditor.DblClickSnapping.Words);
                e.SelectToPosition(PointOf(e, 2));
                Assert.AreEqual(0, e.pos);
                Assert.AreEqual(9, e.selectPos);
                e.SelectToPosition(PointOf(e, 12));
                Assert.AreEqual(15, e.pos);
                Assert.AreEqual(6, e.selectPos);
                e.SelectToPosition(PointOf(e, 15));
                Assert.AreEqual(15, e.pos);

                // A plain drag moves the cursor alone.
                e.MouseDragSelectsWholeWords(false);
                e.SelectToPosition(PointOf(e, 4));
                Assert.AreEqual(4, e.pos);

                // Paragraph drags, forwards and back; a text without a newline keeps the anchor in it.
                TextEditor p = Editor("ab\ncd\nef", 4, 4, Area);
                p.MouseDragSelectsWholeWords(true);
                p.DblClickSnap(TextEditor.DblClickSnapping.Paragraphs);
                p.SelectToPosition(PointOf(p, 7));
                Assert.AreEqual(8, p.pos);
                Assert.AreEqual(3, p.selectPos);
                p.SelectToPosition(PointOf(p, 1));
                Assert.AreEqual(0, p.pos);
                Assert.AreEqual(2, p.selectPos);
                TextEditor flat = Editor("abc", 2, 2, Area);
                flat.MouseDragSelectsWholeWords(true);
                flat.DblClickSnap(TextEditor.DblClickSnapping.Paragraphs);
                flat.SelectToPosition(PointOf(flat, 0));
                Assert.AreEqual(0, flat.pos);
                Assert.AreEqual(0, flat.selectPos);

                // Dropping the selection at the alternative cursor.
                TextEditor drop = Editor("ab cd", 0, 2, new Rect(0, 0, 200, 20));
                drop.MoveAltCursorToPosition(PointOf(drop, 5));
                Assert.AreEqual(5, drop.altCursorPos);
                drop.MoveSelectionToAltCursor();
                Assert.AreEqual(" cdab", drop.content.text);
            });
        }

        [Test]
        public void DrawCursorScrollsToKeepTheCursorInView()
        {
            InRepaint(() =>
            {
                TextEditor line = Editor("abcdefghijklmnopqrstuvwxyz", 26, 26, new Rect(0, 0, 30, 18));
                line.multiline = false;
                line.DrawCursor(line.content.text);
                float scrolled = line.scrollOffset.x;
                Assert.Greater(scrolled, 0f, "the end of a long line scrolls into view");
                Assert.LessOrEqual(line.graphicalCursorPos.x - scrolled, 30f);
                line.pos = line.selectPos = 0;
                line.DrawCursor(line.content.text);
                Assert.Less(line.scrollOffset.x, scrolled, "back to the start");
                line.scrollOffset = new Vector2(55f, 0f);
                line.content.text = "ab";
                line.pos = line.selectPos = 2;
                line.DrawCursor("ab");
                Assert.AreEqual(0f, line.scrollOffset.x, "a text shorter than the field");
                Assert.AreEqual("ab", line.content.text);

                string lines = "1\n2\n3\n4\n5\n6\n7\n8";
                TextEditor area = Editor(lines, lines.Length, lines.Length, new Rect(0, 0, 40, 24));
                area.DrawCursor(lines);
                float down = area.scrollOffset.y;
                Assert.Greater(down, 0f, "the last line scrolls into view");
                // The last lines go; the cursor stays near the top of what is left.
                string shorter = "1\n2\n3\n4";
                area.content.text = shorter;
                area.pos = area.selectPos = 5;
                area.DrawCursor(shorter);
                Assert.Less(area.scrollOffset.y, down, "the offset comes down with the text");
                Assert.GreaterOrEqual(area.scrollOffset.y, 0f);
                // No offset leaks into the style after drawing.
                Assert.AreEqual(new Vector2(0f, 0f), area.style.contentOffset);
            });
        }

        [Test]
        public void HostileTextsDrawMeasureAndEditInFields()
        {
            string[] texts =
            {
                new string('m', 100000), "nul\0in\0it", "lone \ud800 high", "lone \udc00 low", "crlf\r\nnext\r\n",
                "\ttab\tbed", "e\u0301\u0302\u0303", "\u05e9\u05dc\u05d5\u05dd \u0627\u0644", null
            };
            var returned = new List<string>();
            GUIDrawer.Draw = () =>
            {
                foreach (string text in texts)
                {
                    returned.Add(GUI.TextField(new Rect(0, 0, 60, 18), text, TextFieldTests.TextStyle()));
                    GUI.TextArea(new Rect(0, 20, 60, 26), text, 5, TextFieldTests.TextStyle());
                    if (Event.current.type != EventType.Repaint)
                        continue;
                    TextEditor e = Editor(text, 3, 9, new Rect(0, 0, 60, 18));
                    e.DrawCursor(e.content.text);
                    e.MoveDown();
                    e.SelectGraphicalLineEnd();
                    e.MoveCursorToPosition(new Vector2(30f, 9f));
                    e.SelectToPosition(new Vector2(90f, 40f));
                    e.Insert('x');
                    e.DrawCursor(e.content.text);
                    Assert.That(e.pos, Is.InRange(0, e.content.text.Length));
                    Assert.IsFalse(float.IsNaN(e.scrollOffset.x) || float.IsNaN(e.scrollOffset.y));
                }
            };
            using (LogRecorder log = new LogRecorder())
            {
                ShellInputProbe.RunFrames(1, kFrame);
                Assert.AreEqual(0, log.Entries.FindAll(entry => entry.type == LogType.Exception).Count);
            }
            GUIDrawer.Draw = null;
            Assert.That(returned.Count, Is.GreaterThanOrEqualTo(texts.Length * 2));
            Assert.AreEqual("", returned[texts.Length - 1], "a null text reads as empty");
            Assert.AreEqual(100000, returned[0].Length);
        }

        [Test]
        public void QueuedKeysEditUnlessTheGUIIsDisabled()
        {
            TextEditor e = Editor("abc", 2, 2, Area);
            bool enabled = true;
            var handled = new List<bool>();
            GUIDrawer.Draw = () =>
            {
                if (Event.current.rawType != EventType.KeyDown)
                    return;
                GUI.enabled = enabled;
                handled.Add(e.HandleKeyEvent(Event.current));
                GUI.enabled = true;
            };
            const int left = 276, function = 64, capsLock = 32, shift = 1;
            KeyboardProbe.QueueKey(left, function, 0);
            ShellInputProbe.RunFrames(1, kFrame);
            Assert.AreEqual(1, e.pos);
            KeyboardProbe.QueueKey(left, function | capsLock, 0);
            ShellInputProbe.RunFrames(1, kFrame);
            Assert.AreEqual(0, e.pos, "caps lock is ignored");
            KeyboardProbe.QueueKey(275, function | shift, 0);
            ShellInputProbe.RunFrames(1, kFrame);
            Assert.AreEqual(1, e.pos, "shift-right selects");
            Assert.AreEqual(0, e.selectPos);
            KeyboardProbe.QueueKey(left, 0, 0);
            ShellInputProbe.RunFrames(1, kFrame);
            enabled = false;
            KeyboardProbe.QueueKey(left, function, 0);
            ShellInputProbe.RunFrames(1, kFrame);
            Assert.AreEqual(new[] { true, true, true, false, false }, handled.ToArray());
            Assert.AreEqual(1, e.pos, "nothing while the GUI is disabled");
            GUIDrawer.Draw = null;
        }
    }
}
