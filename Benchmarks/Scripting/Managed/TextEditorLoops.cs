using OrvelEngine;

namespace EngineBenchmarks
{
    // The text editor benchmark's C# side: a 2 000-character field taking a key event and drawing
    // itself with its cursor, against the style drawing the same text and selection alone.
    public static class TextEditorLoops
    {
        public const int Length = 2000;
        static TextEditor s_Editor;
        static Event s_Left;
        static Event s_Right;
        static string s_Text;

        public static void Setup(Font font)
        {
            GUIStyle style = new GUIStyle();
            style.normal.textColor = Color.white;
            style.padding = new RectOffset(2, 2, 2, 2);
            style.font = font;
            char[] text = new char[Length];
            for (int i = 0; i < Length; i++)
                text[i] = i % 7 == 6 ? ' ' : (char)('a' + i % 26);
            s_Text = new string(text);
            s_Editor = new TextEditor();
            s_Editor.style = style;
            s_Editor.position = new Rect(0f, 0f, 60f, 20f);
            s_Editor.content.text = s_Text;
            s_Editor.controlID = 4242;
            s_Editor.pos = s_Editor.selectPos = Length / 2;
            s_Left = Event.KeyboardEvent("left");
            s_Right = Event.KeyboardEvent("right");
        }

        // count key events (left and right in turn, the cursor stays near the middle), each
        // followed by the draw of the field.
        public static void KeyAndDraw(int count)
        {
            for (int i = 0; i < count; i++)
            {
                s_Editor.HandleKeyEvent((i & 1) == 0 ? s_Left : s_Right);
                s_Editor.DrawCursor(s_Text);
            }
        }

        public static void DrawOnly(int count)
        {
            for (int i = 0; i < count; i++)
                s_Editor.style.DrawWithTextSelection(s_Editor.position, s_Editor.content, s_Editor.controlID,
                    s_Editor.pos, s_Editor.selectPos);
        }
    }
}
