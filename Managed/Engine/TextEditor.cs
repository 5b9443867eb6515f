using System;
using System.Collections.Generic;

namespace OrvelEngine
{
    // The editing state of one text field or text area: its text (inside a content), the cursor
    // (pos, the end of the selection that moves) and the anchor (selectPos), the field's rect and
    // style, focus and scroll state, and a backup for undo. Indices lie between UTF-16 code units,
    // 0 to the text's length; the selection runs between the smaller and the larger of the two.
    //
    // The text can change under the editor (the on-screen keyboard replaces it, a script assigns a
    // shorter one), so every operation first brings the cursor, the anchor and the drop position
    // back into the text. The key bindings, mouse selection and drawing are in TextEditorInput.cs.
    public partial class TextEditor
    {
        public TouchScreenKeyboard keyboardOnScreen;
        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.none;
        internal string oldText;
        public int pos;
        public int selectPos;
        public int controlID;
        public Rect position;
        public bool multiline;
        internal bool hasHorizontalCursorPos;
        public bool isPasswordField;
        internal bool hasFocus;
        public Vector2 scrollOffset;
        public Vector2 graphicalCursorPos;
        public Vector2 graphicalSelectCursorPos;
        internal bool mouseDragSelectsWholeWords;
        internal int dblClickInitPos;
        internal DblClickSnapping dblClickSnap;
        internal bool justSelected;
        internal int altCursorPos = -1;
        internal int oldPos;
        internal int oldSelectPos;

        public enum DblClickSnapping : byte
        {
            Words = 0,
            Paragraphs = 1
        }

        enum CharacterType
        {
            LetterLike = 0,
            Symbol = 1,
            Symbol2 = 2,
            WhiteSpace = 3
        }

        // The edited text; a content whose text was set to null reads as empty and is mended.
        string text
        {
            get
            {
                string t = content.text;
                if (t == null)
                {
                    t = "";
                    content.text = t;
                }
                return t;
            }
            set { content.text = value ?? ""; }
        }

        // ---- supporting operations -----------------------------------------------------------

        void ClearCursorPos()
        {
            hasHorizontalCursorPos = false;
            altCursorPos = -1;
        }

        // Cursor, anchor and drop position back into 0..length (-1 stays "no drop position").
        void ClampIndices(int length)
        {
            pos = ClampIndex(pos, length);
            selectPos = ClampIndex(selectPos, length);
            if (altCursorPos > length)
                altCursorPos = length;
            else if (altCursorPos < -1)
                altCursorPos = -1;
            dblClickInitPos = ClampIndex(dblClickInitPos, length);
        }

        void ClampIndices() { ClampIndices(text.Length); }

        static int ClampIndex(int index, int length)
        {
            if (index < 0)
                return 0;
            return index > length ? length : index;
        }

        public bool hasSelection { get { return pos != selectPos; } }

        public string SelectedText
        {
            get
            {
                ClampIndices();
                if (pos == selectPos)
                    return "";
                int start = Math.Min(pos, selectPos);
                return text.Substring(start, Math.Max(pos, selectPos) - start);
            }
        }

        void GrabGraphicalCursorPos()
        {
            if (!hasHorizontalCursorPos)
            {
                graphicalCursorPos = style.GetCursorPixelPosition(position, content, pos);
                graphicalSelectCursorPos = style.GetCursorPixelPosition(position, content, selectPos);
                hasHorizontalCursorPos = false;
            }
        }

        // Tracks the keyboard focus of the edited control, then clamps the indices.
        public void ClampPos()
        {
            if (hasFocus && controlID != GUIUtility.keyboardControl)
                OnLostFocus();
            if (!hasFocus && controlID == GUIUtility.keyboardControl)
                OnFocus();
            ClampIndices();
        }

        public void OnFocus()
        {
            if (multiline)
                pos = selectPos = 0;
            else
                SelectAll();
            hasFocus = true;
        }

        public void OnLostFocus()
        {
            hasFocus = false;
            scrollOffset = new Vector2(0f, 0f);
        }

        public void SaveBackup()
        {
            oldText = text;
            oldPos = pos;
            oldSelectPos = selectPos;
        }

        public void Undo()
        {
            text = oldText;
            pos = oldPos;
            selectPos = oldSelectPos;
        }

        int GetGraphicalLineStart(int index)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, index);
            point.x = 0f;
            return ClampIndex(style.GetCursorStringIndex(position, content, point), text.Length);
        }

        int GetGraphicalLineEnd(int index)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, index);
            point.x += 5000f;
            return ClampIndex(style.GetCursorStringIndex(position, content, point), text.Length);
        }

        // The text index at a pixel height of the cursor (MoveUp, MoveDown, SelectUp, SelectDown).
        int IndexAtGraphicalCursor()
        {
            return ClampIndex(style.GetCursorStringIndex(position, content, graphicalCursorPos), text.Length);
        }

        // ---- newline searches (each safe at every index) -------------------------------------

        // The last newline at or before index, -1 when there is none.
        int LastNewlineAtOrBefore(int index)
        {
            string t = text;
            if (index >= t.Length)
                index = t.Length - 1;
            if (index < 0)
                return -1;
            return t.LastIndexOf('\n', index);
        }

        // The first newline at or after index, -1 when there is none.
        int FirstNewlineAtOrAfter(int index)
        {
            string t = text;
            if (index < 0)
                index = 0;
            if (index >= t.Length)
                return -1;
            return t.IndexOf('\n', index);
        }

        // ---- selection and editing -----------------------------------------------------------

        public void SelectAll()
        {
            pos = 0;
            selectPos = text.Length;
            ClearCursorPos();
        }

        public void SelectNone()
        {
            ClampIndices();
            selectPos = pos;
            ClearCursorPos();
        }

        public bool DeleteSelection()
        {
            ClampIndices();
            if (pos == selectPos)
                return false;
            if (pos < selectPos)
            {
                text = text.Remove(pos, selectPos - pos);
                selectPos = pos;
            }
            else
            {
                text = text.Remove(selectPos, pos - selectPos);
                pos = selectPos;
            }
            ClearCursorPos();
            return true;
        }

        public void ReplaceSelection(string replace)
        {
            if (replace == null)
                replace = "";
            DeleteSelection();
            text = text.Insert(pos, replace);
            selectPos = pos += replace.Length;
            ClearCursorPos();
        }

        public void Insert(char c)
        {
            ReplaceSelection(c.ToString());
        }

        public bool Delete()
        {
            ClampIndices();
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (pos < text.Length)
            {
                text = text.Remove(pos, 1);
                return true;
            }
            return false;
        }

        public bool Backspace()
        {
            ClampIndices();
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (pos > 0)
            {
                text = text.Remove(pos - 1, 1);
                selectPos = pos = pos - 1;
                ClearCursorPos();
                return true;
            }
            return false;
        }

        public bool DeleteWordBack()
        {
            ClampIndices();
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = FindEndOfPreviousWord(pos);
            if (p == pos)
                return false;
            text = text.Remove(p, pos - p);
            selectPos = pos = p;
            return true;
        }

        public bool DeleteWordForward()
        {
            ClampIndices();
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = FindStartOfNextWord(pos);
            if (pos >= text.Length)
                return false;
            text = text.Remove(pos, p - pos);
            return true;
        }

        public bool DeleteLineBack()
        {
            ClampIndices();
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = LastNewlineAtOrBefore(pos - 1) + 1;
            if (p == pos)
                return false;
            text = text.Remove(p, pos - p);
            selectPos = pos = p;
            return true;
        }

        public bool CanPaste()
        {
            return !string.IsNullOrEmpty(GUIUtility.systemCopyBuffer);
        }

        public void Copy()
        {
            if (hasSelection && !isPasswordField)
                GUIUtility.systemCopyBuffer = SelectedText;
        }

        public bool Cut()
        {
            if (isPasswordField)
                return false;
            Copy();
            return DeleteSelection();
        }

        public bool Paste()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (string.IsNullOrEmpty(pasted))
                return false;
            ReplaceSelection(pasted);
            return true;
        }

        // Moves the selected text to the drop position of a drag (altCursorPos).
        public void MoveSelectionToAltCursor()
        {
            ClampIndices();
            if (altCursorPos == -1)
                return;
            int p = altCursorPos;
            string moved = SelectedText;
            text = text.Insert(p, moved);
            if (p < pos)
            {
                pos += moved.Length;
                selectPos += moved.Length;
            }
            DeleteSelection();
            selectPos = pos = ClampIndex(p, text.Length);
            ClearCursorPos();
        }

        // ---- cursor moves --------------------------------------------------------------------

        void CollapseToEarlierEnd()
        {
            if (pos > selectPos)
                pos = selectPos;
            else
                selectPos = pos;
        }

        void CollapseToLaterEnd()
        {
            if (pos < selectPos)
                pos = selectPos;
            else
                selectPos = pos;
        }

        public void MoveLeft()
        {
            ClampIndices();
            if (pos == selectPos)
            {
                pos--;
                if (pos < 0)
                    pos = 0;
                selectPos = pos;
            }
            else
                CollapseToEarlierEnd();
            ClearCursorPos();
        }

        public void MoveRight()
        {
            ClampIndices();
            if (pos == selectPos)
            {
                pos++;
                ClampPos();
                selectPos = pos;
            }
            else
                CollapseToLaterEnd();
            ClearCursorPos();
        }

        public void MoveUp()
        {
            ClampIndices();
            CollapseToLaterEnd();
            GrabGraphicalCursorPos();
            graphicalCursorPos.y -= 1f;
            pos = selectPos = IndexAtGraphicalCursor();
            if (pos <= 0)
                ClearCursorPos();
        }

        public void MoveDown()
        {
            ClampIndices();
            CollapseToEarlierEnd();
            GrabGraphicalCursorPos();
            graphicalCursorPos.y += style.lineHeight + 5f;
            pos = selectPos = IndexAtGraphicalCursor();
            if (pos == text.Length)
                ClearCursorPos();
        }

        public void MoveLineStart()
        {
            ClampIndices();
            int p = Math.Min(pos, selectPos);
            selectPos = pos = LastNewlineAtOrBefore(p - 1) + 1;
        }

        public void MoveLineEnd()
        {
            ClampIndices();
            int p = Math.Max(pos, selectPos);
            int newline = FirstNewlineAtOrAfter(p);
            selectPos = pos = newline < 0 ? text.Length : newline;
        }

        public void MoveGraphicalLineStart()
        {
            ClampIndices();
            selectPos = pos = GetGraphicalLineStart(Math.Min(pos, selectPos));
        }

        public void MoveGraphicalLineEnd()
        {
            ClampIndices();
            selectPos = pos = GetGraphicalLineEnd(Math.Max(pos, selectPos));
        }

        public void MoveTextStart()
        {
            selectPos = pos = 0;
        }

        public void MoveTextEnd()
        {
            selectPos = pos = text.Length;
        }

        public void MoveParagraphForward()
        {
            ClampIndices();
            pos = Math.Max(pos, selectPos);
            if (pos < text.Length)
            {
                int newline = FirstNewlineAtOrAfter(pos + 1);
                selectPos = pos = newline < 0 ? text.Length : newline;
            }
        }

        public void MoveParagraphBackward()
        {
            ClampIndices();
            pos = Math.Min(pos, selectPos);
            if (pos > 1)
                selectPos = pos = LastNewlineAtOrBefore(pos - 2) + 1;
            else
                selectPos = pos = 0;
        }

        public void MoveWordRight()
        {
            ClampIndices();
            pos = Math.Max(pos, selectPos);
            selectPos = pos = FindNextSeperator(pos);
            ClearCursorPos();
        }

        public void MoveWordLeft()
        {
            ClampIndices();
            pos = Math.Min(pos, selectPos);
            selectPos = pos = FindPrevSeperator(pos);
        }

        public void MoveToStartOfNextWord()
        {
            ClearCursorPos();
            ClampIndices();
            if (pos != selectPos)
                MoveRight();
            else
                selectPos = pos = FindStartOfNextWord(pos);
        }

        public void MoveToEndOfPreviousWord()
        {
            ClearCursorPos();
            ClampIndices();
            if (pos != selectPos)
                MoveLeft();
            else
                selectPos = pos = FindEndOfPreviousWord(pos);
        }

        // ---- moves of the cursor alone -------------------------------------------------------

        public void SelectLeft()
        {
            ClampIndices();
            if (justSelected && pos > selectPos)
                SwapCursorAndAnchor();
            justSelected = false;
            pos--;
            if (pos < 0)
                pos = 0;
        }

        public void SelectRight()
        {
            ClampIndices();
            if (justSelected && pos < selectPos)
                SwapCursorAndAnchor();
            justSelected = false;
            pos++;
            if (pos > text.Length)
                pos = text.Length;
        }

        void SwapCursorAndAnchor()
        {
            int t = pos;
            pos = selectPos;
            selectPos = t;
        }

        public void SelectUp()
        {
            ClampIndices();
            GrabGraphicalCursorPos();
            graphicalCursorPos.y -= 1f;
            pos = IndexAtGraphicalCursor();
        }

        public void SelectDown()
        {
            ClampIndices();
            GrabGraphicalCursorPos();
            graphicalCursorPos.y += style.lineHeight + 5f;
            pos = IndexAtGraphicalCursor();
        }

        public void SelectTextStart()
        {
            ClampIndices();
            pos = 0;
        }

        public void SelectTextEnd()
        {
            ClampIndices();
            pos = text.Length;
        }

        public void SelectToStartOfNextWord()
        {
            ClearCursorPos();
            ClampIndices();
            pos = FindStartOfNextWord(pos);
        }

        public void SelectToEndOfPreviousWord()
        {
            ClearCursorPos();
            ClampIndices();
            pos = FindEndOfPreviousWord(pos);
        }

        public void SelectGraphicalLineStart()
        {
            ClearCursorPos();
            ClampIndices();
            pos = GetGraphicalLineStart(pos);
        }

        public void SelectGraphicalLineEnd()
        {
            ClearCursorPos();
            ClampIndices();
            pos = GetGraphicalLineEnd(pos);
        }

        public void ExpandSelectGraphicalLineStart()
        {
            ClearCursorPos();
            ClampIndices();
            if (pos < selectPos)
                pos = GetGraphicalLineStart(pos);
            else
            {
                int old = pos;
                pos = GetGraphicalLineStart(selectPos);
                selectPos = old;
            }
        }

        public void ExpandSelectGraphicalLineEnd()
        {
            ClearCursorPos();
            ClampIndices();
            if (pos > selectPos)
                pos = GetGraphicalLineEnd(pos);
            else
            {
                int old = pos;
                pos = GetGraphicalLineEnd(selectPos);
                selectPos = old;
            }
        }

        public void SelectWordRight()
        {
            ClearCursorPos();
            ClampIndices();
            int anchor = selectPos;
            if (pos < anchor)
            {
                selectPos = pos;
                MoveWordRight();
                selectPos = anchor;
                pos = pos < anchor ? pos : anchor;
            }
            else
            {
                selectPos = pos;
                MoveWordRight();
                selectPos = anchor;
            }
        }

        public void SelectWordLeft()
        {
            ClearCursorPos();
            ClampIndices();
            int anchor = selectPos;
            if (anchor < pos)
            {
                selectPos = pos;
                MoveWordLeft();
                selectPos = anchor;
                pos = pos > anchor ? pos : anchor;
            }
            else
            {
                selectPos = pos;
                MoveWordLeft();
                selectPos = anchor;
            }
        }

        public void SelectParagraphForward()
        {
            ClearCursorPos();
            ClampIndices();
            bool wasBehind = pos < selectPos;
            if (pos < text.Length)
            {
                int newline = FirstNewlineAtOrAfter(pos + 1);
                pos = newline < 0 ? text.Length : newline;
                if (wasBehind && pos > selectPos)
                    pos = selectPos;
            }
        }

        public void SelectParagraphBackward()
        {
            ClearCursorPos();
            ClampIndices();
            bool wasAhead = pos > selectPos;
            if (pos > 1)
            {
                pos = LastNewlineAtOrBefore(pos - 2) + 1;
                if (wasAhead && pos < selectPos)
                    pos = selectPos;
            }
            else
                selectPos = pos = 0;
        }

        public void SelectCurrentWord()
        {
            ClearCursorPos();
            ClampIndices();
            int length = text.Length;
            if (length == 0)
                return;
            selectPos = pos;
            if (pos >= length)
                pos = length - 1;
            if (selectPos >= length)
                selectPos = length - 1;
            pos = FindEndOfClassification(pos, 1);
            selectPos = FindEndOfClassification(selectPos, -1);
            justSelected = true;
        }

        public void SelectCurrentParagraph()
        {
            ClearCursorPos();
            ClampIndices();
            int length = text.Length;
            if (pos < length)
            {
                int newline = FirstNewlineAtOrAfter(pos);
                pos = newline < 0 ? length : newline + 1;
            }
            if (selectPos != 0)
                selectPos = LastNewlineAtOrBefore(selectPos - 1) + 1;
        }

        // ---- character classes and word boundaries -------------------------------------------

        static CharacterType ClassifyChar(char c)
        {
            if (char.IsWhiteSpace(c))
                return CharacterType.WhiteSpace;
            if (char.IsLetterOrDigit(c) || c == '\'')
                return CharacterType.LetterLike;
            return CharacterType.Symbol;
        }

        static bool isLetterLikeChar(char c)
        {
            return ClassifyChar(c) == CharacterType.LetterLike;
        }

        internal int FindNextSeperator(int startPos)
        {
            string t = text;
            int length = t.Length;
            startPos = ClampIndex(startPos, length);
            while (startPos < length && !isLetterLikeChar(t[startPos]))
                startPos++;
            while (startPos < length && isLetterLikeChar(t[startPos]))
                startPos++;
            return startPos;
        }

        internal int FindPrevSeperator(int startPos)
        {
            string t = text;
            startPos = ClampIndex(startPos, t.Length) - 1;
            while (startPos > 0 && !isLetterLikeChar(t[startPos]))
                startPos--;
            while (startPos >= 0 && isLetterLikeChar(t[startPos]))
                startPos--;
            return startPos + 1;
        }

        internal int FindStartOfNextWord(int p)
        {
            string t = text;
            int length = t.Length;
            p = ClampIndex(p, length);
            if (p == length)
                return p;
            char c = t[p];
            CharacterType type = ClassifyChar(c);
            if (type != CharacterType.WhiteSpace)
            {
                p++;
                while (p < length && ClassifyChar(t[p]) == type)
                    p++;
            }
            else if (c == '\t' || c == '\n')
                return p + 1;
            if (p == length)
                return p;
            if (t[p] == ' ')
            {
                while (p < length && ClassifyChar(t[p]) == CharacterType.WhiteSpace)
                    p++;
            }
            return p;
        }

        internal int FindEndOfPreviousWord(int p)
        {
            string t = text;
            p = ClampIndex(p, t.Length);
            if (p == 0)
                return 0;
            p--;
            while (p > 0 && t[p] == ' ')
                p--;
            CharacterType type = ClassifyChar(t[p]);
            if (type != CharacterType.WhiteSpace)
            {
                while (p > 0 && ClassifyChar(t[p - 1]) == type)
                    p--;
            }
            return p;
        }

        internal int FindEndOfClassification(int p, int dir)
        {
            string t = text;
            int length = t.Length;
            if (p < 0 || p >= length)
                return p;
            CharacterType type = ClassifyChar(t[p]);
            do
            {
                p += dir;
                if (p < 0)
                    return 0;
                if (p >= length)
                    return length;
            } while (ClassifyChar(t[p]) == type);
            return dir == 1 ? p : p + 1;
        }
    }
}
