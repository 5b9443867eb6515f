using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The text editor's operations on plain texts: word boundaries, every editing and selecting
    // operation as (text, cursor, anchor) before and after, the copy buffer, and the key table.
    // Operations that measure the text on screen, move right (which tracks the GUI's keyboard
    // focus) and the operation behind each key run in the rendering tests, inside GUI passes.
    [TestFixture]
    public class TextEditorTests
    {
        static TextEditor Editor(string text, int pos, int selectPos)
        {
            TextEditor editor = new TextEditor();
            editor.content.text = text;
            editor.pos = pos;
            editor.selectPos = selectPos;
            // An ID no control has, so that focus tracking leaves the tables alone.
            editor.controlID = -77;
            return editor;
        }

        [Test]
        public void WordBoundaries()
        {
            TextEditor e = Editor("ab cd", 0, 0);
            Assert.AreEqual(3, e.FindStartOfNextWord(0));
            Assert.AreEqual(3, e.FindEndOfPreviousWord(5));
            Assert.AreEqual(2, e.FindNextSeperator(0));
            Assert.AreEqual(3, e.FindPrevSeperator(5));
            Assert.AreEqual(2, Editor("a\tb", 0, 0).FindStartOfNextWord(1));
            Assert.AreEqual(1, Editor("a\rb", 0, 0).FindStartOfNextWord(1));
            // Symbols form their own words, digits and apostrophes belong to letters.
            TextEditor symbols = Editor("x+=y 4'2", 0, 0);
            Assert.AreEqual(1, symbols.FindStartOfNextWord(0));
            Assert.AreEqual(3, symbols.FindStartOfNextWord(1));
            Assert.AreEqual(5, symbols.FindStartOfNextWord(3));
            Assert.AreEqual(8, symbols.FindNextSeperator(4));
            Assert.AreEqual(5, symbols.FindEndOfClassification(6, -1));
            Assert.AreEqual(3, symbols.FindEndOfClassification(1, 1));
            // Non-breaking space and the line separator are white space; a combining mark is a symbol.
            TextEditor unicode = Editor("a\u00a0b\u2028c\u0301", 0, 0);
            Assert.AreEqual(1, unicode.FindStartOfNextWord(1));
            Assert.AreEqual(5, unicode.FindNextSeperator(4));
            Assert.AreEqual(6, unicode.FindEndOfClassification(5, 1));
            // Outside the text every search stays in it.
            Assert.AreEqual(5, e.FindStartOfNextWord(40));
            Assert.AreEqual(0, e.FindEndOfPreviousWord(-3));
            Assert.AreEqual(-1, e.FindEndOfClassification(-1, 1));
        }

        struct Case
        {
            public string text;
            public int pos, sel;
            public string name;
            public Func<TextEditor, object> op;
            public string expText;
            public int expPos, expSel;
            public object result;
        }

        static Case C(string text, int pos, int sel, string name, string expText, int expPos, int expSel, object result = null)
        {
            return new Case { text = text, pos = pos, sel = sel, name = name, expText = expText, expPos = expPos, expSel = expSel, result = result };
        }

        static Case C(string text, int pos, int sel, string name, Func<TextEditor, object> op, string expText, int expPos, int expSel, object result = null)
        {
            Case c = C(text, pos, sel, name, expText, expPos, expSel, result);
            c.op = op;
            return c;
        }

        static readonly Case[] Operations =
        {
            C("abc", 0, 0, "Backspace", "abc", 0, 0, false),
            C("abc", 1, 1, "Backspace", "bc", 0, 0, true),
            C("abc", 3, 3, "Delete", "abc", 3, 3, false),
            C("abc", 1, 1, "Delete", "ac", 1, 1, true),
            C("abcdef", 2, 5, "Delete", "abf", 2, 2, true),
            C("abcdef", 5, 2, "Backspace", "abf", 2, 2, true),
            C("abcdef", 5, 2, "DeleteSelection", "abf", 2, 2, true),
            C("abcdef", 2, 2, "DeleteSelection", "abcdef", 2, 2, false),
            C("abcdef", 5, 2, "ReplaceSelection xy", e => { e.ReplaceSelection("xy"); return null; }, "abxyf", 4, 4),
            C("abc", 1, 1, "Insert", e => { e.Insert('\u05d0'); return null; }, "a\u05d0bc", 2, 2),
            C("ab\ncd", 2, 2, "DeleteLineBack", "\ncd", 0, 0, true),
            C("ab\ncd", 3, 3, "DeleteLineBack", "ab\ncd", 3, 3, false),
            C("ab\ncd", 5, 5, "DeleteLineBack", "ab\n", 3, 3, true),
            C("ab cd", 5, 5, "DeleteWordBack", "ab ", 3, 3, true),
            C("ab cd", 0, 0, "DeleteWordBack", "ab cd", 0, 0, false),
            C("ab cd", 0, 0, "DeleteWordForward", "cd", 0, 0, true),
            C("ab cd", 5, 5, "DeleteWordForward", "ab cd", 5, 5, false),
            C("abcdef", 2, 5, "MoveRight", "abcdef", 5, 5),
            C("abcdef", 5, 2, "MoveRight", "abcdef", 5, 5),
            C("abcdef", 2, 5, "MoveLeft", "abcdef", 2, 2),
            C("abcdef", 5, 2, "MoveLeft", "abcdef", 2, 2),
            C("abc", 0, 0, "MoveLeft", "abc", 0, 0),
            C("ab\ncd", 5, 4, "MoveLineStart", "ab\ncd", 3, 3),
            C("ab\ncd", 0, 1, "MoveLineEnd", "ab\ncd", 2, 2),
            C("ab\ncd", 4, 1, "MoveTextStart", "ab\ncd", 0, 0),
            C("ab\ncd", 1, 4, "MoveTextEnd", "ab\ncd", 5, 5),
            C("ab\ncd\nef", 0, 0, "MoveParagraphForward", "ab\ncd\nef", 2, 2),
            C("ab\ncd\nef", 2, 2, "MoveParagraphForward", "ab\ncd\nef", 5, 5),
            C("ab\ncd\nef", 6, 8, "MoveParagraphForward", "ab\ncd\nef", 8, 8),
            C("ab\ncd\nef", 7, 7, "MoveParagraphBackward", "ab\ncd\nef", 6, 6),
            C("ab\ncd\nef", 6, 6, "MoveParagraphBackward", "ab\ncd\nef", 3, 3),
            C("ab\ncd\nef", 1, 1, "MoveParagraphBackward", "ab\ncd\nef", 0, 0),
            C("ab cd", 0, 0, "MoveWordRight", "ab cd", 2, 2),
            C("ab cd", 5, 5, "MoveWordLeft", "ab cd", 3, 3),
            C("ab cd", 0, 0, "MoveToStartOfNextWord", "ab cd", 3, 3),
            C("ab cd", 1, 4, "MoveToStartOfNextWord", "ab cd", 4, 4),
            C("ab cd", 5, 5, "MoveToEndOfPreviousWord", "ab cd", 3, 3),
            C("ab cd", 1, 4, "MoveToEndOfPreviousWord", "ab cd", 1, 1),
            C("abc", 2, 2, "SelectLeft", "abc", 1, 2),
            C("abc", 2, 2, "SelectRight", "abc", 3, 2),
            C("abc", 3, 0, "SelectRight", "abc", 3, 0),
            C("abc", 1, 3, "SelectTextStart", "abc", 0, 3),
            C("abc", 1, 0, "SelectTextEnd", "abc", 3, 0),
            C("ab cd", 0, 0, "SelectToStartOfNextWord", "ab cd", 3, 0),
            C("ab cd", 5, 5, "SelectToEndOfPreviousWord", "ab cd", 3, 5),
            C("ab cd ef", 0, 0, "SelectWordRight", "ab cd ef", 2, 0),
            C("ab cd ef", 0, 4, "SelectWordRight", "ab cd ef", 2, 4),
            C("ab cd", 3, 4, "SelectWordRight", "ab cd", 4, 4),
            C("ab cd", 5, 5, "SelectWordLeft", "ab cd", 3, 5),
            C("ab cd", 5, 4, "SelectWordLeft", "ab cd", 4, 4),
            C("ab\ncd\nef", 0, 0, "SelectParagraphForward", "ab\ncd\nef", 2, 0),
            C("ab\ncd\nef", 0, 1, "SelectParagraphForward", "ab\ncd\nef", 1, 1),
            C("ab\ncd\nef", 7, 7, "SelectParagraphBackward", "ab\ncd\nef", 6, 7),
            C("ab\ncd\nef", 7, 6, "SelectParagraphBackward", "ab\ncd\nef", 6, 6),
            C("ab\ncd\nef", 1, 5, "SelectParagraphBackward", "ab\ncd\nef", 0, 0),
            C("don't go", 1, 1, "SelectCurrentWord", "don't go", 5, 0),
            C("ab  cd", 2, 2, "SelectCurrentWord", "ab  cd", 4, 2),
            C("", 0, 0, "SelectCurrentWord", "", 0, 0),
            C("ab\ncd\nef", 4, 4, "SelectCurrentParagraph", "ab\ncd\nef", 6, 3),
            C("ab\ncd", 1, 0, "SelectCurrentParagraph", "ab\ncd", 3, 0),
            C("", 0, 0, "SelectAll", "", 0, 0),
            C("abc", 1, 1, "SelectAll", "abc", 0, 3),
            C("abc", 0, 3, "SelectNone", "abc", 0, 0),
            // The text changed under the editor: cursor and anchor are brought back into it first.
            C("abc", 10, -4, "MoveLeft", "abc", 0, 0),
            C("abc", 10, 10, "Backspace", "ab", 2, 2, true),
            C("abc", 7, 7, "Delete", "abc", 3, 3, false),
            C("abc", 9, 9, "SelectCurrentWord", "abc", 3, 0),
            C("abc", 9, -9, "DeleteWordBack", "", 0, 0, true),
            C("ab\ncd", 40, 40, "SelectParagraphBackward", "ab\ncd", 3, 5),
            C("abc", 2, 8, "SelectedText", e => e.SelectedText, "abc", 2, 3, "c"),
            C("ab\ncd", -5, 99, "MoveLineEnd", "ab\ncd", 5, 5),
        };

        [Test]
        public void EveryOperationAsBeforeAndAfter()
        {
            foreach (Case c in Operations)
            {
                TextEditor e = Editor(c.text, c.pos, c.sel);
                object result;
                if (c.op != null)
                    result = c.op(e);
                else
                    result = typeof(TextEditor).GetMethod(c.name, Type.EmptyTypes).Invoke(e, null);
                string label = c.name + " on \"" + c.text.Replace("\n", "\\n") + "\" " + c.pos + "," + c.sel;
                Assert.AreEqual(c.expText, e.content.text, label);
                Assert.AreEqual(c.expPos, e.pos, label + " cursor");
                Assert.AreEqual(c.expSel, e.selectPos, label + " anchor");
                if (c.result != null)
                    Assert.AreEqual(c.result, result, label + " result");
            }
        }

        [Test]
        public void MovingTheSelectionToTheDropPosition()
        {
            TextEditor e = Editor("abcdef", 0, 2);
            e.altCursorPos = 4;
            e.MoveSelectionToAltCursor();
            Assert.AreEqual("cdabef", e.content.text);
            Assert.AreEqual(4, e.pos);
            Assert.AreEqual(-1, e.altCursorPos);
            e = Editor("abcdef", 4, 6);
            e.altCursorPos = 1;
            e.MoveSelectionToAltCursor();
            Assert.AreEqual("aefbcd", e.content.text);
            Assert.AreEqual(1, e.selectPos);
            e = Editor("abc", 0, 2);
            e.MoveSelectionToAltCursor();
            Assert.AreEqual("abc", e.content.text);
            Assert.AreEqual(2, e.selectPos);
        }

        [Test]
        public void UndoRestoresTheBackupAndNullTextReadsEmpty()
        {
            TextEditor e = Editor("hello", 5, 5);
            e.SaveBackup();
            e.Backspace();
            e.SelectAll();
            e.Undo();
            Assert.AreEqual("hello", e.content.text);
            Assert.AreEqual(5, e.pos);
            Assert.AreEqual(5, e.selectPos);
            e.content.text = null;
            Assert.IsFalse(e.Backspace());
            Assert.IsFalse(e.DeleteLineBack());
            e.ReplaceSelection(null);
            Assert.AreEqual("", e.content.text);
            Assert.AreEqual("", e.SelectedText);
        }

        [Test]
        public void HostileTextsEditWithoutAnException()
        {
            string[] texts =
            {
                new string('w', 100000), "a\0b\0", "x\ud800y\udc00", "line\r\nnext\r\n", "\t\ttab", "e\u0301\u0302",
                "\u05e9\u05dc\u05d5\u05dd abc"
            };
            string[] operations =
            {
                "MoveWordRight", "MoveWordLeft", "MoveToStartOfNextWord", "MoveToEndOfPreviousWord", "SelectCurrentWord",
                "SelectCurrentParagraph", "SelectParagraphForward", "SelectParagraphBackward", "MoveParagraphForward",
                "MoveParagraphBackward", "MoveLineStart", "MoveLineEnd", "DeleteWordBack", "DeleteWordForward",
                "DeleteLineBack", "Backspace", "Delete", "SelectLeft", "SelectRight"
            };
            foreach (string text in texts)
                foreach (string name in operations)
                    foreach (int start in new[] { -1, 0, 1, text.Length / 2, text.Length, text.Length + 3 })
                    {
                        TextEditor e = Editor(text, start, text.Length - start);
                        typeof(TextEditor).GetMethod(name, Type.EmptyTypes).Invoke(e, null);
                        Assert.That(e.pos, Is.InRange(0, e.content.text.Length), name);
                        Assert.That(e.selectPos, Is.InRange(0, e.content.text.Length), name);
                    }
        }

        [Test]
        public void TheCopyBufferIsRefusedInPasswordFields()
        {
            string saved = GUIUtility.systemCopyBuffer;
            try
            {
                GUIUtility.systemCopyBuffer = "keep";
                TextEditor secret = Editor("secret", 0, 6);
                secret.isPasswordField = true;
                secret.Copy();
                Assert.IsFalse(secret.Cut());
                Assert.AreEqual("keep", GUIUtility.systemCopyBuffer);
                Assert.AreEqual("secret", secret.content.text);

                TextEditor plain = Editor("hello world", 6, 11);
                Assert.IsTrue(plain.Cut());
                Assert.AreEqual("world", GUIUtility.systemCopyBuffer);
                Assert.AreEqual("hello ", plain.content.text);
                plain.SelectAll();
                Assert.IsTrue(plain.CanPaste());
                Assert.IsTrue(plain.Paste());
                Assert.AreEqual("world", plain.content.text);

                GUIUtility.systemCopyBuffer = "";
                TextEditor empty = Editor("abc", 1, 2);
                Assert.IsFalse(empty.CanPaste());
                Assert.IsFalse(empty.Paste());
                Assert.AreEqual(1, empty.pos);
                Assert.AreEqual(2, empty.selectPos);
            }
            finally
            {
                GUIUtility.systemCopyBuffer = saved;
            }
        }

        [Test]
        public void FocusSelectsASingleLineAndTopsAMultiLineText()
        {
            TextEditor field = Editor("name", 2, 2);
            field.OnFocus();
            Assert.AreEqual(0, field.pos);
            Assert.AreEqual(4, field.selectPos);
            TextEditor area = Editor("lines", 3, 1);
            area.multiline = true;
            area.scrollOffset = new Vector2(4f, 9f);
            area.OnFocus();
            Assert.AreEqual(0, area.pos + area.selectPos);
            area.OnLostFocus();
            Assert.AreEqual(new Vector2(0f, 0f), area.scrollOffset);
        }

        // The key table: 37 descriptions of the lengths below, each bound to its operation.
        static readonly int[] KeyLengths = { 4, 5, 2, 4, 5, 6, 3, 5, 6, 9, 10, 4, 3, 5, 6, 3, 5, 5, 6, 3, 5, 6, 7, 4, 6, 5, 4, 7, 10, 10, 2, 2, 2, 2, 7, 7, 7 };

        [Test]
        public void TheKeyTableHas37DistinctEntries()
        {
            string[] keys = GUINames.TextEditKeys;
            Assert.AreEqual(37, keys.Length);
            var events = new List<Event>();
            for (int i = 0; i < keys.Length; i++)
            {
                Assert.AreEqual(KeyLengths[i], keys[i].Length, keys[i]);
                Event e = Event.KeyboardEvent(keys[i]);
                Assert.AreNotEqual(KeyCode.None, e.keyCode, keys[i]);
                foreach (Event other in events)
                    Assert.IsFalse(e.Equals(other), keys[i] + " repeats an earlier entry");
                events.Add(e);
            }
        }

        [Test]
        public void KeyLookupIgnoresCapsLockButNeedsTheFunctionKeyBit()
        {
            TextEditor e = Editor("abc", 2, 2);
            Event left = Event.KeyboardEvent("left");
            left.capsLock = true;
            Assert.IsTrue(e.HandleKeyEvent(left));
            Assert.AreEqual(1, e.pos);
            Assert.IsTrue(left.capsLock, "the event's modifiers are restored");
            Assert.IsTrue(left.functionKey);

            Event bare = Event.KeyboardEvent("left");
            bare.modifiers = EventModifiers.None;
            Assert.IsFalse(e.HandleKeyEvent(bare));
            Assert.AreEqual(1, e.pos);
            Assert.IsFalse(e.HandleKeyEvent(Event.KeyboardEvent("q")));
            Assert.IsFalse(e.HandleKeyEvent(null));

            // Bound keys answer true even when their operation did nothing.
            TextEditor start = Editor("abc", 0, 0);
            Assert.IsTrue(start.HandleKeyEvent(Event.KeyboardEvent("backspace")));
            Assert.AreEqual("abc", start.content.text);
        }

        [Test]
        public void OperationsWithoutAnImplementationAreLogged()
        {
            string saved = GUIUtility.systemCopyBuffer;
            try
            {
                TextEditor e = Editor("abc", 0, 2);
                using (LogRecorder log = new LogRecorder())
                {
                    foreach (int op in new[] { 8, 9, 24, 25, -1, 46 })
                        Assert.IsFalse(e.PerformOperation((TextEditor.TextEditOp)op));
                    Assert.AreEqual(6, log.Entries.Count);
                    StringAssert.Contains("8", log.Entries[0].condition);
                    Assert.AreEqual(LogType.Log, log.Entries[0].type);
                }
                GUIUtility.systemCopyBuffer = "";
                Assert.IsFalse(e.PerformOperation((TextEditor.TextEditOp)42));
                Assert.AreEqual("ab", GUIUtility.systemCopyBuffer);
                Assert.IsTrue(e.PerformOperation((TextEditor.TextEditOp)41));
                Assert.AreEqual("c", e.content.text);
            }
            finally
            {
                GUIUtility.systemCopyBuffer = saved;
            }
        }

        [Test]
        public void TheFieldCutNeverSplitsASurrogatePair()
        {
            Assert.AreEqual("abcde", GUI.CutToMaxLength("abcdefgh", 5));
            Assert.AreEqual("", GUI.CutToMaxLength("abc", 0));
            Assert.AreEqual("abc", GUI.CutToMaxLength("abc", -1));
            Assert.AreEqual("", GUI.CutToMaxLength(null, 3));
            Assert.AreEqual("a", GUI.CutToMaxLength("a\ud83d\ude00b", 2));
            Assert.AreEqual("a\ud83d\ude00", GUI.CutToMaxLength("a\ud83d\ude00b", 3));
            Assert.AreEqual("\udc00", GUI.CutToMaxLength("\udc00\ud800", 1));
        }
    }
}
