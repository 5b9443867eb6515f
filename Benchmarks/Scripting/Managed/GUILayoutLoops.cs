using OrvelEngine;

namespace EngineBenchmarks
{
    // The layout benchmark's C# side: 1 000 laid-out buttons and labels in 50 rows of 20 inside a
    // column, and the same controls drawn with GUI.Button and GUI.Label at precomputed rects.
    public static class GUILayoutLoops
    {
        public const int Rows = 50;
        public const int PerRow = 20;
        static GUIStyle s_Button;
        static GUIStyle s_Label;
        static readonly string[] s_Texts = new string[Rows * PerRow];
        static readonly Rect[] s_Rects = new Rect[Rows * PerRow];

        public static void Setup(Texture2D background, Font font)
        {
            s_Button = new GUIStyle();
            s_Button.normal.background = background;
            s_Button.normal.textColor = Color.white;
            s_Button.border = new RectOffset(2, 2, 2, 2);
            s_Button.padding = new RectOffset(2, 2, 1, 1);
            s_Button.alignment = TextAnchor.MiddleCenter;
            s_Button.font = font;
            s_Button.stretchWidth = false;
            s_Label = new GUIStyle();
            s_Label.normal.textColor = Color.white;
            s_Label.font = font;
            s_Label.stretchWidth = false;
            for (int i = 0; i < s_Texts.Length; i++)
            {
                s_Texts[i] = "C" + i;
                s_Rects[i] = new Rect((i % PerRow) * 30f, (i / PerRow) * 20f, 30f, 20f);
            }
        }

        // Run inside a pass the engine began: the laid-out controls (the skin's label style is
        // the benchmark's, so both forms measure with the same font).
        public static void LaidOut()
        {
            GUISkin skin = GUI.skin;
            if (!ReferenceEquals(skin.label, s_Label))
                skin.label = s_Label;
            GUILayout.BeginVertical();
            for (int row = 0; row < Rows; row++)
            {
                GUILayout.BeginHorizontal();
                for (int i = 0; i < PerRow; i += 2)
                {
                    int at = row * PerRow + i;
                    GUILayout.Button(s_Texts[at], s_Button);
                    GUILayout.Label(s_Texts[at + 1]);
                }
                GUILayout.EndHorizontal();
            }
            GUILayout.EndVertical();
        }

        public static void Fixed()
        {
            for (int i = 0; i < s_Texts.Length; i += 2)
            {
                GUI.Button(s_Rects[i], s_Texts[i], s_Button);
                GUI.Label(s_Rects[i + 1], s_Texts[i + 1], s_Label);
            }
        }
    }
}
