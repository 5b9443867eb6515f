using OrvelEngine;

namespace EngineBenchmarks
{
    // The GUI benchmark's C# side: a repaint pass of 200 buttons with short labels, and the size
    // of a 40-character label measured again and again.
    public static class GUILoops
    {
        public const int Buttons = 200;
        static GUIStyle s_Button;
        static readonly Rect[] s_Rects = new Rect[Buttons];
        static readonly string[] s_Labels = new string[Buttons];
        static readonly GUIContent s_Label = new GUIContent("A label of exactly forty characters long");

        public static void Setup(Texture2D background, Font font)
        {
            s_Button = new GUIStyle();
            s_Button.normal.background = background;
            s_Button.normal.textColor = Color.white;
            s_Button.border = new RectOffset(2, 2, 2, 2);
            s_Button.alignment = TextAnchor.MiddleCenter;
            s_Button.font = font;
            for (int i = 0; i < Buttons; i++)
            {
                s_Rects[i] = new Rect((i % 10) * 6f, (i / 10) * 2f, 6f, 4f);
                s_Labels[i] = "B" + i;
            }
        }

        // No result: a returned value would be boxed by the runtime's invoke and counted.
        public static void DrawButtons()
        {
            for (int i = 0; i < Buttons; i++)
                GUI.Button(s_Rects[i], s_Labels[i], s_Button);
        }

        public static float CalcSizes(int count)
        {
            float width = 0f;
            for (int i = 0; i < count; i++)
                width += s_Button.CalcSize(s_Label).x;
            return width;
        }
    }
}
