using System;
using System.Collections.Generic;

namespace OrvelEngine
{
    // The text editor's input and output: the editing operations by number and their dispatcher,
    // the key bindings, selection with the mouse (click, word and paragraph drags, dropping the
    // selection elsewhere) and drawing with the selection and cursor, scrolled so that the cursor
    // stays in view.
    public partial class TextEditor
    {
        internal enum TextEditOp
        {
            MoveLeft = 0,
            MoveRight = 1,
            MoveUp = 2,
            MoveDown = 3,
            MoveLineStart = 4,
            MoveLineEnd = 5,
            MoveTextStart = 6,
            MoveTextEnd = 7,
            MovePageUp = 8,
            MovePageDown = 9,
            MoveGraphicalLineStart = 10,
            MoveGraphicalLineEnd = 11,
            MoveWordLeft = 12,
            MoveWordRight = 13,
            MoveParagraphForward = 14,
            MoveParagraphBackward = 15,
            MoveToStartOfNextWord = 16,
            MoveToEndOfPreviousWord = 17,
            SelectLeft = 18,
            SelectRight = 19,
            SelectUp = 20,
            SelectDown = 21,
            SelectTextStart = 22,
            SelectTextEnd = 23,
            SelectPageUp = 24,
            SelectPageDown = 25,
            ExpandSelectGraphicalLineStart = 26,
            ExpandSelectGraphicalLineEnd = 27,
            SelectGraphicalLineStart = 28,
            SelectGraphicalLineEnd = 29,
            SelectWordLeft = 30,
            SelectWordRight = 31,
            SelectToEndOfPreviousWord = 32,
            SelectToStartOfNextWord = 33,
            SelectParagraphBackward = 34,
            SelectParagraphForward = 35,
            Delete = 36,
            Backspace = 37,
            DeleteWordBack = 38,
            DeleteWordForward = 39,
            DeleteLineBack = 40,
            Cut = 41,
            Copy = 42,
            Paste = 43,
            SelectAll = 44,
            SelectNone = 45
        }

        // What each description of GUINames.TextEditKeys does, in the same order.
        static readonly TextEditOp[] s_KeyOperations =
        {
            TextEditOp.MoveLeft, TextEditOp.MoveRight, TextEditOp.MoveUp, TextEditOp.MoveDown,
            TextEditOp.SelectLeft, TextEditOp.SelectRight, TextEditOp.SelectUp, TextEditOp.SelectDown,
            TextEditOp.Delete, TextEditOp.Backspace, TextEditOp.Backspace,
            TextEditOp.MoveGraphicalLineStart, TextEditOp.MoveGraphicalLineEnd,
            TextEditOp.MoveWordLeft, TextEditOp.MoveWordRight, TextEditOp.MoveParagraphBackward, TextEditOp.MoveParagraphForward,
            TextEditOp.MoveToEndOfPreviousWord, TextEditOp.MoveToStartOfNextWord,
            TextEditOp.MoveParagraphBackward, TextEditOp.MoveParagraphForward,
            TextEditOp.SelectToEndOfPreviousWord, TextEditOp.SelectToStartOfNextWord,
            TextEditOp.SelectParagraphBackward, TextEditOp.SelectParagraphForward,
            TextEditOp.SelectGraphicalLineStart, TextEditOp.SelectGraphicalLineEnd,
            TextEditOp.DeleteWordForward, TextEditOp.DeleteWordBack, TextEditOp.DeleteLineBack,
            TextEditOp.SelectAll, TextEditOp.Cut, TextEditOp.Copy, TextEditOp.Paste,
            TextEditOp.Cut, TextEditOp.Copy, TextEditOp.Paste
        };

        // Key events keyed by event equality. The hash is taken from the key code and modifiers
        // alone: an event's type reads as "ignore" while the GUI is disabled, and a table first
        // built then must still find its keys later. Equality keeps the event's own rule, so no
        // key matches while the GUI is disabled.
        sealed class KeyEventComparer : IEqualityComparer<Event>
        {
            public bool Equals(Event a, Event b) { return ReferenceEquals(a, b) || (a != null && a.Equals(b)); }

            public int GetHashCode(Event e) { return (int)(ushort)e.keyCode * 37 | (int)e.modifiers; }
        }

        static Dictionary<Event, TextEditOp> s_KeyActions;

        // Runs one operation by number; only the deleting, cutting and pasting operations report
        // what they did, every other one answers false.
        internal bool PerformOperation(TextEditOp operation)
        {
            switch (operation)
            {
                case TextEditOp.MoveLeft: MoveLeft(); break;
                case TextEditOp.MoveRight: MoveRight(); break;
                case TextEditOp.MoveUp: MoveUp(); break;
                case TextEditOp.MoveDown: MoveDown(); break;
                case TextEditOp.MoveLineStart: MoveLineStart(); break;
                case TextEditOp.MoveLineEnd: MoveLineEnd(); break;
                case TextEditOp.MoveTextStart: MoveTextStart(); break;
                case TextEditOp.MoveTextEnd: MoveTextEnd(); break;
                case TextEditOp.MoveGraphicalLineStart: MoveGraphicalLineStart(); break;
                case TextEditOp.MoveGraphicalLineEnd: MoveGraphicalLineEnd(); break;
                case TextEditOp.MoveWordLeft: MoveWordLeft(); break;
                case TextEditOp.MoveWordRight: MoveWordRight(); break;
                case TextEditOp.MoveParagraphForward: MoveParagraphForward(); break;
                case TextEditOp.MoveParagraphBackward: MoveParagraphBackward(); break;
                case TextEditOp.MoveToStartOfNextWord: MoveToStartOfNextWord(); break;
                case TextEditOp.MoveToEndOfPreviousWord: MoveToEndOfPreviousWord(); break;
                case TextEditOp.SelectLeft: SelectLeft(); break;
                case TextEditOp.SelectRight: SelectRight(); break;
                case TextEditOp.SelectUp: SelectUp(); break;
                case TextEditOp.SelectDown: SelectDown(); break;
                case TextEditOp.SelectTextStart: SelectTextStart(); break;
                case TextEditOp.SelectTextEnd: SelectTextEnd(); break;
                case TextEditOp.ExpandSelectGraphicalLineStart: ExpandSelectGraphicalLineStart(); break;
                case TextEditOp.ExpandSelectGraphicalLineEnd: ExpandSelectGraphicalLineEnd(); break;
                case TextEditOp.SelectGraphicalLineStart: SelectGraphicalLineStart(); break;
                case TextEditOp.SelectGraphicalLineEnd: SelectGraphicalLineEnd(); break;
                case TextEditOp.SelectWordLeft: SelectWordLeft(); break;
                case TextEditOp.SelectWordRight: SelectWordRight(); break;
                case TextEditOp.SelectToEndOfPreviousWord: SelectToEndOfPreviousWord(); break;
                case TextEditOp.SelectToStartOfNextWord: SelectToStartOfNextWord(); break;
                case TextEditOp.SelectParagraphBackward: SelectParagraphBackward(); break;
                case TextEditOp.SelectParagraphForward: SelectParagraphForward(); break;
                case TextEditOp.Delete: return Delete();
                case TextEditOp.Backspace: return Backspace();
                case TextEditOp.DeleteWordBack: return DeleteWordBack();
                case TextEditOp.DeleteWordForward: return DeleteWordForward();
                case TextEditOp.DeleteLineBack: return DeleteLineBack();
                case TextEditOp.Cut: return Cut();
                case TextEditOp.Copy: Copy(); break;
                case TextEditOp.Paste: return Paste();
                case TextEditOp.SelectAll: SelectAll(); break;
                case TextEditOp.SelectNone: SelectNone(); break;
                default:
                    Debug.Log("The text editor has no operation " + (int)operation);
                    break;
            }
            return false;
        }

        static void MapKey(string key, TextEditOp action)
        {
            s_KeyActions[Event.KeyboardEvent(key)] = action;
        }

        void InitKeyActions()
        {
            if (s_KeyActions != null)
                return;
            s_KeyActions = new Dictionary<Event, TextEditOp>(new KeyEventComparer());
            string[] keys = GUINames.TextEditKeys;
            for (int i = 0; i < keys.Length; i++)
                MapKey(keys[i], s_KeyOperations[i]);
        }

        // Runs the operation bound to a key-down event, caps lock ignored; true when one is bound,
        // whatever it did. The event's modifiers are left as they were.
        public bool HandleKeyEvent(Event e)
        {
            if (e == null)
                return false;
            InitKeyActions();
            EventModifiers modifiers = e.modifiers;
            e.modifiers = modifiers & ~EventModifiers.CapsLock;
            try
            {
                TextEditOp operation;
                if (!s_KeyActions.TryGetValue(e, out operation))
                    return false;
                PerformOperation(operation);
                return true;
            }
            finally
            {
                e.modifiers = modifiers;
            }
        }

        // ---- the mouse -----------------------------------------------------------------------

        // The text index under a point of the field.
        int IndexAtPoint(Vector2 cursorPosition)
        {
            return ClampIndex(style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset), text.Length);
        }

        public void MoveCursorToPosition(Vector2 cursorPosition)
        {
            selectPos = IndexAtPoint(cursorPosition);
            Event current = Event.current;
            if (current == null || !current.shift)
                pos = selectPos;
            ClampPos();
        }

        public void MoveAltCursorToPosition(Vector2 cursorPosition)
        {
            altCursorPos = IndexAtPoint(cursorPosition);
            ClampPos();
        }

        public bool IsOverSelection(Vector2 cursorPosition)
        {
            ClampIndices();
            int index = IndexAtPoint(cursorPosition);
            return index > Math.Min(pos, selectPos) && index < Math.Max(pos, selectPos);
        }

        // Extends the selection towards a point; in a word or paragraph drag by whole units from
        // where the drag began. The anchor never ends outside the text.
        public void SelectToPosition(Vector2 cursorPosition)
        {
            ClampIndices();
            int index = IndexAtPoint(cursorPosition);
            if (!mouseDragSelectsWholeWords)
            {
                pos = index;
                return;
            }
            int length = text.Length;
            if (dblClickSnap == DblClickSnapping.Words)
            {
                if (index < dblClickInitPos)
                {
                    pos = FindEndOfClassification(index, -1);
                    selectPos = FindEndOfClassification(dblClickInitPos, 1);
                }
                else
                {
                    if (index >= length)
                        index = length - 1;
                    pos = FindEndOfClassification(index, 1);
                    selectPos = FindEndOfClassification(dblClickInitPos - 1, -1);
                }
            }
            else if (index < dblClickInitPos)
            {
                pos = index > 0 ? LastNewlineAtOrBefore(index - 2) + 1 : 0;
                selectPos = LastNewlineAtOrBefore(dblClickInitPos);
            }
            else
            {
                int newline = index < length ? FirstNewlineAtOrAfter(index + 1) : -1;
                pos = newline < 0 ? length : newline + 1;
                selectPos = dblClickInitPos >= 2 ? LastNewlineAtOrBefore(dblClickInitPos - 2) + 1 : 0;
            }
            ClampIndices(length);
        }

        public void MouseDragSelectsWholeWords(bool on)
        {
            mouseDragSelectsWholeWords = on;
            dblClickInitPos = pos;
        }

        public void DblClickSnap(DblClickSnapping snapping)
        {
            dblClickSnap = snapping;
        }

        // ---- drawing -------------------------------------------------------------------------

        // Draws the given text with the selection and cursor, first scrolling so that the cursor
        // stays inside the field. The text the input method is composing is shown at the cursor.
        public void DrawCursor(string newText)
        {
            string kept = content.text;
            string given = newText ?? "";
            ClampIndices(given.Length);
            string composition = Input.compositionString ?? "";
            if (composition.Length > 0)
                content.text = given.Substring(0, pos) + composition + given.Substring(selectPos);
            else
                content.text = given;

            graphicalCursorPos = style.GetCursorPixelPosition(new Rect(0f, 0f, position.width, position.height), content, pos);
            Input.compositionCursorPos = graphicalCursorPos + new Vector2(position.x, position.y + style.lineHeight);

            RectOffset padding = style.padding;
            Rect r = padding.Remove(position);
            Vector2 size = new Vector2(style.CalcSize(content).x, style.CalcHeight(content, position.width));
            float lineHeight = style.lineHeight;

            if (size.x < position.width)
                scrollOffset.x = 0f;
            else
            {
                if (graphicalCursorPos.x + 1f > scrollOffset.x + r.width)
                    scrollOffset.x = graphicalCursorPos.x - r.width;
                if (graphicalCursorPos.x < scrollOffset.x + padding.left)
                    scrollOffset.x = graphicalCursorPos.x - padding.left;
            }
            if (size.y < r.height)
                scrollOffset.y = 0f;
            else
            {
                if (graphicalCursorPos.y + lineHeight > scrollOffset.y + r.height + padding.top)
                    scrollOffset.y = graphicalCursorPos.y - r.height - padding.top + lineHeight;
                if (graphicalCursorPos.y < scrollOffset.y + padding.top)
                    scrollOffset.y = graphicalCursorPos.y - padding.top;
            }
            if (scrollOffset.y > 0f && size.y - scrollOffset.y < r.height)
                scrollOffset.y = size.y - r.height - padding.top - padding.bottom;
            if (scrollOffset.y < 0f)
                scrollOffset.y = 0f;
            // Scripts' rects and styles may hold anything: a scroll that is not a number stays put.
            if (float.IsNaN(scrollOffset.x) || float.IsInfinity(scrollOffset.x))
                scrollOffset.x = 0f;
            if (float.IsNaN(scrollOffset.y) || float.IsInfinity(scrollOffset.y))
                scrollOffset.y = 0f;

            Vector2 contentOffset = style.contentOffset;
            style.contentOffset = contentOffset - scrollOffset;
            style.Internal_clipOffset = scrollOffset;
            try
            {
                if (composition.Length == 0)
                    style.DrawWithTextSelection(position, content, controlID, pos, selectPos);
                else
                    style.DrawWithTextSelection(position, content, controlID, pos, pos + composition.Length, true);
                if (altCursorPos != -1)
                    style.DrawCursor(position, content, controlID, altCursorPos);
            }
            finally
            {
                style.contentOffset = contentOffset;
                style.Internal_clipOffset = new Vector2(0f, 0f);
                content.text = kept;
            }
        }
    }
}
