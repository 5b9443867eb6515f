namespace OrvelEngine
{
    // The skin used when the built-in one cannot be loaded: every slot a plain style with the
    // built-in font's text in a readable colour and the layout values controls rely on, but no
    // backgrounds (textures are data, and data is what is missing).
    internal static class GUISkinMadeInCode
    {
        internal static GUISkin Make()
        {
            GUISkin skin = GUISkin.MakeInCode();
            Color text = new Color(0.9f, 0.9f, 0.9f, 1f);
            GUIStyle[] styles = { new GUIStyle(), new GUIStyle(), new GUIStyle(), new GUIStyle() };
            foreach (GUIStyle style in styles)
            {
                style.normal.textColor = text;
                style.padding = new RectOffset(4, 4, 3, 3);
                style.margin = new RectOffset(4, 4, 4, 4);
            }
            styles[0].alignment = TextAnchor.UpperCenter;
            styles[1].alignment = TextAnchor.MiddleCenter;
            styles[3].wordWrap = true;
            skin.box = styles[0];
            skin.button = styles[1];
            skin.toggle = styles[2];
            skin.label = styles[3];
            return skin;
        }
    }
}
