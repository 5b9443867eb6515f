namespace OrvelEngine
{
    // The entry of word-wrapped content, whose height depends on its width: the width pass fills
    // the limits no option gave from the content's narrowest and widest useful widths, and the
    // height pass measures the content at the width the entry was just given.
    internal sealed class GUIWordWrapSizer : GUILayoutEntry
    {
        readonly GUIContent m_Content;
        // The height limits the options set; 0 where none did.
        readonly float m_ForcedMinHeight;
        readonly float m_ForcedMaxHeight;

        public GUIWordWrapSizer(GUIStyle style, GUIContent content, GUILayoutOption[] options)
            : base(0f, 0f, 0f, 0f, style)
        {
            m_Content = new GUIContent(content);
            ApplyOptions(options);
            m_ForcedMinHeight = minHeight;
            m_ForcedMaxHeight = maxHeight;
        }

        public override void CalcWidth()
        {
            if (minWidth != 0f && maxWidth != 0f)
                return;
            float min, max;
            style.CalcMinMaxWidth(m_Content, out min, out max);
            if (minWidth == 0f)
                minWidth = min;
            if (maxWidth == 0f)
                maxWidth = max;
        }

        public override void CalcHeight()
        {
            if (m_ForcedMinHeight != 0f && m_ForcedMaxHeight != 0f)
                return;
            float height = style.CalcHeight(m_Content, rect.width);
            minHeight = m_ForcedMinHeight != 0f ? m_ForcedMinHeight : height;
            maxHeight = m_ForcedMaxHeight != 0f ? m_ForcedMaxHeight : height;
        }
    }
}
